#include "viewer/colourconversion.h"

#include "platform/imaging/cximage.h"
#include "platform/names.h"
#include "platform/parallelrange.h"

#include <lcms2.h>

#include <cstdlib>

namespace {

// Pixels a band of rows should hold before another thread pays.
constexpr uint64_t kPixelsPerThread = 64 * 1024;

// The description a profile gives itself, lower-cased ("srgb built-in", say); empty without one.
QString profileDescription(cmsHPROFILE profile)
{
    const auto *mlu = static_cast<const cmsMLU *>(cmsReadTag(profile, cmsSigProfileDescriptionTag));
    if (!mlu)
        return QString();
    char text[64] = {};
    cmsMLUgetASCII(mlu, "eng", "USA", text, sizeof text);
    text[sizeof text - 1] = '\0';
    return platform::foldAZ(QString::fromUtf8(text));
}

} // namespace

ColourConversion::~ColourConversion()
{
    Close(Wait());
}

void ColourConversion::Close(const Handles &h)
{
    if (h.transform)
        cmsDeleteTransform(h.transform);
    if (h.source)
        cmsCloseProfile(h.source);
    if (h.destination)
        cmsCloseProfile(h.destination);
}

void ColourConversion::Start(const QByteArray &profile, bool hasProfile, const QString &monitorPath)
{
    Close(Wait());
    m_Profile = hasProfile ? profile : QByteArray();
    m_bHasProfile = hasProfile;
    m_MonitorPath = monitorPath;
    m_Handles = Handles();
    m_bDone = false;
    m_Work = std::async(std::launch::async, &ColourConversion::Prepare, m_Profile, m_bHasProfile,
                        platform::toNativeName(m_MonitorPath));
}

void ColourConversion::Confirm(uint8_t *profile, uint32_t profileSize, bool hasProfile)
{
    const bool own = hasProfile && profile;
    const QByteArray bytes = own ? QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileSize)) : QByteArray();
    std::free(profile);
    if (own == m_bHasProfile && bytes == m_Profile)
        return;
    Start(bytes, own, m_MonitorPath);
}

ColourConversion::Handles ColourConversion::Prepare(QByteArray profile, bool hasProfile, QByteArray monitorPath)
{
    Handles h;
    if (hasProfile)
        h.source = cmsOpenProfileFromMemTHR(nullptr, profile.constData(), cmsUInt32Number(profile.size()));
    else
        h.source = cmsCreate_sRGBProfileTHR(nullptr);

    h.destination = monitorPath.isEmpty() ? nullptr : cmsOpenProfileFromFile(monitorPath.constData(), "r");
    h.monitorOpened = h.destination != nullptr;
    if (!h.destination)
        h.destination = cmsCreate_sRGBProfileTHR(nullptr);

    // Both profiles calling themselves sRGB means there is nothing to convert.
    if (h.source && h.destination) {
        const QString srgb = QStringLiteral("srgb");
        if (!(profileDescription(h.source).contains(srgb) && profileDescription(h.destination).contains(srgb)))
            h.transform = cmsCreateTransform(h.source, TYPE_BGR_8, h.destination, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    }
    return h;
}

const ColourConversion::Handles &ColourConversion::Wait()
{
    if (!m_bDone && m_Work.valid())
        m_Handles = m_Work.get();
    m_bDone = true;
    return m_Handles;
}

bool ColourConversion::MonitorProfileOpened()
{
    return Wait().monitorOpened;
}

void ColourConversion::Apply(CxImage &image, int components)
{
    cmsHTRANSFORM transform = Wait().transform;
    // The transform reads and writes 3 bytes a pixel: only a three-component picture at 24 bits has
    // them.
    if (!transform || components != 3 || !image.IsValid() || image.GetBpp() != 24)
        return;
    // Rows are independent, and Little CMS keeps the transform's one-pixel cache per call, so one
    // transform serves several threads at once.
    const uint32_t width = image.GetWidth();
    platform::parallelRange(image.GetHeight(), width, kPixelsPerThread, [&image, transform, width](uint32_t from, uint32_t to) {
        for (uint32_t row = from; row < to; ++row) {
            uint8_t *bits = image.GetBits(row);
            cmsDoTransform(transform, bits, bits, width);
        }
    });
}
