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
    const Handles &h = Wait();
    if (h.transform)
        cmsDeleteTransform(h.transform);
    if (h.source)
        cmsCloseProfile(h.source);
    if (h.destination)
        cmsCloseProfile(h.destination);
}

void ColourConversion::Start(uint8_t *profile, uint32_t profileSize, bool hasProfile, const QByteArray &monitorPath,
                             int components)
{
    m_Work = std::async(std::launch::async, &ColourConversion::Prepare, profile, profileSize, hasProfile,
                        monitorPath, components);
}

ColourConversion::Handles ColourConversion::Prepare(uint8_t *profile, uint32_t profileSize, bool hasProfile,
                                                    QByteArray monitorPath, int components)
{
    Handles h;
    if (hasProfile && profile)
        h.source = cmsOpenProfileFromMemTHR(nullptr, profile, profileSize);
    else
        h.source = cmsCreate_sRGBProfileTHR(nullptr);
    std::free(profile);

    h.destination = monitorPath.isEmpty() ? nullptr : cmsOpenProfileFromFile(monitorPath.constData(), "r");
    h.monitorOpened = h.destination != nullptr;
    if (!h.destination)
        h.destination = cmsCreate_sRGBProfileTHR(nullptr);

    // Only three-component pictures are converted; both profiles calling themselves sRGB means
    // there is nothing to convert.
    if (h.source && h.destination && components == 3) {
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

void ColourConversion::Apply(CxImage &image)
{
    cmsHTRANSFORM transform = Wait().transform;
    // The transform writes 3 bytes a pixel: only a 24-bit picture has them.
    if (!transform || !image.IsValid() || image.GetBpp() != 24)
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
