// CImgDlg's load: metadata and display texts through Exiv2, the pixels through the imaging kit, then
// the fit, the quarter turn, 24 bits and the conversion to the monitor's colour profile.
#include "viewer/cimgdlg.h"

#include "core/extensionlist.h"
#include "core/settings.h"
#include "platform/imaging/cxfile.h"
#include "platform/imaging/oversizedmetadata.h"
#include "platform/mappedfile.h"
#include "platform/monitorprofile.h"
#include "platform/names.h"
#include "viewer/colourconversion.h"
#include "viewer/fitsize.h"
#include "viewer/jpegwithouticc.h"
#include "viewer/metadatabytes.h"
#include "viewer/namedmemio.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

const int kValueCount = 13;

QString widen(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string narrow(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The easy-access lookups a key may name: each picks the datum for its quantity among the tags
// cameras use for it.
using EasyAccess = Exiv2::ExifData::const_iterator (*)(const Exiv2::ExifData &);
EasyAccess easyAccessFor(const QString &key)
{
    static const struct {
        const char *name;
        EasyAccess fn;
    } table[] = {
        {"Exiv2::make", &Exiv2::make},
        {"Exiv2::model", &Exiv2::model},
        {"Exiv2::lensName", &Exiv2::lensName},
        {"Exiv2::isoSpeed", &Exiv2::isoSpeed},
        {"Exiv2::exposureTime", &Exiv2::exposureTime},
        {"Exiv2::fNumber", &Exiv2::fNumber},
        {"Exiv2::focalLength", &Exiv2::focalLength},
        {"Exiv2::orientation", &Exiv2::orientation},
    };
    for (const auto &entry : table)
        if (key == QLatin1String(entry.name))
            return entry.fn;
    return nullptr;
}

// Load kinds beside the kit's format ids.
const uint32_t kKindRaw = 999;     // a camera raw file by its extension
const uint32_t kKindPreview = 0;   // a raw file's JPEG preview went into the picture

// Exiv2 reads no more than the header of a BMP or a GIF, and only the first bytes of a file it does
// not know, which it then refuses: these go to it whatever their size.
bool ExivReadsHeaderOnly(const uint8_t *data, size_t size)
{
    const int type = Exiv2::ImageFactory::getType(data, long(std::min<size_t>(size, size_t(LONG_MAX))));
    return type == Exiv2::ImageType::none || type == Exiv2::ImageType::bmp || type == Exiv2::ImageType::gif;
}

} // namespace

void CImgDlg::ReleaseIccProfile()
{
    if (m_Image.pIccProfile)
        std::free(m_Image.pIccProfile);
    m_Image.pIccProfile = nullptr;
    m_Image.dwIccProfileSize = 0;
    m_Image.bIccProfile = false;
}

bool CImgDlg::LoadImageFile(tagIMGINFO &info)
{
    // The picture starts as a new one: Destroy alone would keep the old size and information.
    ReleaseIccProfile();
    m_Image.DestroyFrames();
    m_Image.Destroy();
    m_Image.Startup(CXIMAGE_FORMAT_UNKNOWN);

    const int keyCount = std::max<int>(g_ImgInfoKeyCount, int(g_ImgInfoKeys.size()));
    QStringList results(QList<QString>(std::max(keyCount, 14)));
    QString keywords;
    QString sizeText;
    QByteArray expectedProfile;
    bool hasExpectedProfile = false;
    if (info.aValues.size() < kValueCount)
        info.aValues.resize(kValueCount);

    // Large JPEGs and raw previews are reduced by the decoder itself.
    m_Image.SetJpegTargetSize(info.nMaxWidth, info.nMaxHeight);

    const QString &path = info.strPath;
    const QString ext = FileExtensionOf(path);

    uint32_t kind;
    if (ExtensionInList(path, g_SettingsRawFiles))
        kind = kKindRaw;
    else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        kind = CXIMAGE_FORMAT_JPG;
    else if (ext == QLatin1String(".bmp"))
        kind = CXIMAGE_FORMAT_BMP;
    else if (ext == QLatin1String(".gif"))
        kind = CXIMAGE_FORMAT_GIF;
    else if (ext == QLatin1String(".png"))
        kind = CXIMAGE_FORMAT_PNG;
    else if (ext == QLatin1String(".tif") || ext == QLatin1String(".tiff"))
        kind = CXIMAGE_FORMAT_TIF;
    else {
        info.strError = QStringLiteral("\nNot recognized as a supported image type");
        return false;
    }

    // The file is mapped once, for the metadata and the pixels both, so that its bytes cost the
    // system's file cache and not the viewer's memory, whatever its size. It is opened non-blocking
    // and refused unless it is a regular file: a pipe named x.jpg would make any library that opens
    // it wait for a writer for good.
    platform::MappedFile file(path);
    if (file.status() == platform::RegularFileRead::NotRegular) {
        info.strError = QStringLiteral("\nNot a regular file");
        return false;
    }
    const bool inMemory = file.status() == platform::RegularFileRead::Ok && file.size() > 0;
    // Exiv2 and libtiff copy every tag or box they read: those of a TIFF (or a raw file) or a JPEG
    // 2000 file too large to be metadata are left out of what they see, and so are the pixels of a
    // TIFF's later pages, which Exiv2 would copy too. A raw file's later directories hold its
    // previews and its sensor data: Exiv2 alone is kept from those it would copy to no use, and the
    // raw decoder reads the file as it is.
    std::vector<MetadataPatch> rawPixels;
    if (inMemory && kind == kKindRaw) {
        HideOversizedMetadata(file);
        rawPixels = HideOversizedMetadata(file, LaterPixels::Oversized);
    } else if (inMemory) {
        HideOversizedMetadata(file, LaterPixels::Hidden);
    }
    std::vector<uint8_t> withoutIcc;  // Exiv2 reads from these bytes while the image lives
    // A JPEG's or PNG's metadata goes to Exiv2 as the part of the file that holds it: Exiv2 copies
    // what it reads, and a text chunk or a run of segments may be as large as the file. A file of
    // any other layout than those and a TIFF's, a JPEG 2000 file's or a RAF's with a sound preview
    // (an XMP sidecar, a layered picture, a container of another maker) goes to Exiv2 whole, which
    // may cost several times its size: a large one shows without metadata. A BMP's or a GIF's header
    // is all Exiv2 reads of them, and a file it does not know it refuses as ever.
    const std::vector<uint8_t> metadata = inMemory ? MetadataBytes(file.data(), file.size()) : std::vector<uint8_t>();
    const uint8_t *metadataBytes = metadata.empty() ? file.data() : metadata.data();
    const size_t metadataSize = metadata.empty() ? file.size() : metadata.size();
    const bool metadataRead = !inMemory || !metadata.empty() || metadataSize <= kMaxMetadataBytes
                              || HasTagLayout(file.data(), file.size()) || ExivReadsHeaderOnly(file.data(), file.size());

    const QByteArray nativeName = platform::toNativeName(path);
    const std::string nativePath(nativeName.constData(), size_t(nativeName.size()));
    // Exiv2 over bytes in memory, named as the file.
    const auto openBytes = [&nativePath](const uint8_t *data, size_t size) {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            Exiv2::BasicIo::AutoPtr(new NamedMemIo(data, long(size), nativePath)));
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, nativePath);
        return image;
    };

    sizeText = QStringLiteral("0 x 0");  // a file without metadata has no size known to Exiv2
    if (metadataRead) {
        try {
            Exiv2::Image::AutoPtr image;
            if (inMemory) {
                image = openBytes(metadataBytes, metadataSize);
                try {
                    image->readMetadata();
                } catch (const Exiv2::AnyError &e) {
                    // Exiv2 checks a JPEG's ICC chunks as it gathers them and refuses chunks out of
                    // order, repeated, missing or padded. For the viewer such a profile only means that
                    // there is none (or the decoder reassembles it), so the metadata is read again
                    // without the chunks.
                    if (e.code() != int(Exiv2::kerInvalidIccProfile))
                        throw;
                    withoutIcc = JpegWithoutIccChunks(metadataBytes, metadataSize);
                    if (withoutIcc.empty())
                        throw;
                    image = openBytes(withoutIcc.data(), withoutIcc.size());
                    image->readMetadata();
                }
            } else {
                // Not read (it could not be opened, or could not be mapped and is too large for memory):
                // Exiv2 opens the regular file itself and gives its own error text when it cannot either.
                image = Exiv2::ImageFactory::open(nativePath);
                image->readMetadata();
            }

            if (kind == kKindRaw) {
                // The widest JPEG preview; of equal widths the first listed, and never one of width 0.
                // Exiv2 copies the preview it hands over: one larger than the pixel limit is no preview.
                Exiv2::PreviewManager manager(*image);
                const Exiv2::PreviewPropertiesList previews = manager.getPreviewProperties();
                size_t chosen = 0;
                uint32_t bestWidth = 0;
                for (size_t i = 0; i < previews.size(); ++i) {
                    if (previews[i].extension_ == ".jpg" && previews[i].width_ > bestWidth
                        && previews[i].size_ <= CxImage::GetMaxMemory()) {
                        bestWidth = previews[i].width_;
                        chosen = i + 1;
                    }
                }
                if (chosen) {
                    const Exiv2::PreviewImage preview = manager.getPreviewImage(previews[chosen - 1]);
                    m_Image.Decode(preview.pData(), preview.size(), CXIMAGE_FORMAT_JPG);
                    kind = kKindPreview;
                }
            }

            // The profile the decoder will most likely find: a raw preview's is in the picture already,
            // a JPEG's is the one Exiv2 gathered from the same markers.
            if (kind == kKindPreview) {
                hasExpectedProfile = m_Image.bIccProfile && m_Image.pIccProfile;
                if (hasExpectedProfile)
                    expectedProfile = QByteArray(reinterpret_cast<const char *>(m_Image.pIccProfile),
                                                 qsizetype(m_Image.dwIccProfileSize));
            } else if (kind == CXIMAGE_FORMAT_JPG && image->iccProfileDefined()) {
                const Exiv2::DataBuf *icc = image->iccProfile();
                hasExpectedProfile = true;
                expectedProfile = QByteArray(reinterpret_cast<const char *>(icc->pData_), qsizetype(icc->size_));
            }

            Exiv2::ExifData &exif = image->exifData();
            Exiv2::IptcData &iptc = image->iptcData();
            sizeText = QString::asprintf("%d x %d", image->pixelWidth(), image->pixelHeight());

            if (!iptc.empty()) {
                QString separator;
                for (const Exiv2::Iptcdatum &datum : iptc) {
                    if (widen(datum.key()) != QLatin1String("Iptc.Application2.Keywords"))
                        continue;
                    keywords += separator + widen(datum.toString());
                    separator = QStringLiteral(",");
                }
            }

            for (int i = 0; i < int(g_ImgInfoKeys.size()); ++i) {
                const QString &key = g_ImgInfoKeys[i];
                QString result;
                if (key.startsWith(QLatin1String("Iptc")) && !iptc.empty()) {
                    result = widen(iptc[narrow(key)].toString());
                } else if (key.startsWith(QLatin1String("Exif")) && !exif.empty()) {
                    Exiv2::Exifdatum &datum = exif[narrow(key)];
                    if (!datum.toString().empty())
                        result = widen(datum.print(&exif));
                } else if (key.startsWith(QLatin1String("Exiv")) && !exif.empty()) {
                    if (EasyAccess fn = easyAccessFor(key)) {
                        const Exiv2::ExifData::const_iterator it = fn(exif);
                        if (it != exif.end())
                            result = widen(it->print(&exif));
                    }
                }
                results[i] = result.trimmed();
            }
            image.reset();
            Exiv2::XmpParser::terminate();
        } catch (const std::exception &e) {
            // Exiv2's own errors, and the standard ones its parsers let out on damaged files (a huge
            // allocation, say): the file is refused either way. A raw preview decoded before the error
            // may have left its profile block in the picture.
            ReleaseIccProfile();
            info.strError = QStringLiteral("Exiv2 Error: ") + QString::fromUtf8(e.what());
            Exiv2::XmpParser::terminate();
            return false;
        }
    }

    // The colour conversion's slow part runs beside the decode.
    ColourConversion conversion;
    conversion.Start(expectedProfile, hasExpectedProfile, platform::monitorProfilePath());

    const auto r = [&results](int n) { return results[n]; };
    info.aValues[0] = path;
    info.aValues[1] = r(3);
    info.aValues[2] = sizeText;
    info.aValues[3] = r(0) + (!r(0).isEmpty() && !r(1).isEmpty() ? QStringLiteral(" ") : QString()) + r(1);
    info.aValues[4] = r(2);
    info.aValues[5] = r(4);
    info.aValues[6] = r(5);
    info.aValues[7] = r(6);
    info.aValues[8] = r(7);
    info.aValues[9] = r(9);
    info.aValues[10] = keywords;
    QString location = r(10);
    for (int n : {11, 12})
        if (!location.isEmpty() && !r(n).isEmpty())
            location += QStringLiteral(", ") + r(n);
        else
            location += r(n);
    info.aValues[11] = location;
    info.aValues[12] = r(13);

    UnhideMetadata(file, rawPixels);
    if (kind != kKindPreview && inMemory) {
        CxFile stream(file.data(), file.size());
        m_Image.Decode(&stream, kind);
    } else if (kind != kKindPreview) {
        m_Image.Load(path, kind);
    }
    if (file.damaged()) {
        // The file shrank under the decoder or the metadata read: what came from the missing part
        // is no picture.
        ReleaseIccProfile();
        m_Image.Destroy();
    }
    if (!m_Image.IsValid())
        info.strError = QStringLiteral("\nImage was not read");

    FitTurnAndConvert(info, r(8), conversion);
    return true;
}

void CImgDlg::FitTurnAndConvert(tagIMGINFO &info, const QString &orientation, ColourConversion &conversion)
{
    // The conversion takes the picture's profile block over.
    conversion.Confirm(m_Image.pIccProfile, m_Image.dwIccProfileSize, m_Image.bIccProfile);
    m_Image.pIccProfile = nullptr;
    m_Image.dwIccProfileSize = 0;
    m_Image.bIccProfile = false;

    const bool turnRight = orientation == QLatin1String("right, top");
    const bool turnLeft = orientation == QLatin1String("left, bottom");
    const bool turned = turnRight || turnLeft;

    // The limits apply to the picture as it will be shown, so a turned picture is fitted with its
    // sides swapped; the resample itself works on the picture as stored. Without pixels the size is
    // 0 x 0, whatever size the picture had (one dropped after its decode keeps it).
    int w = m_Image.IsValid() ? int(m_Image.GetWidth()) : 0;
    int h = m_Image.IsValid() ? int(m_Image.GetHeight()) : 0;
    if (turned)
        std::swap(w, h);
    const QSize fitted = FitImageSize(w, h, info.nMaxWidth, info.nMaxHeight);
    w = fitted.width();
    h = fitted.height();
    const bool resampled = turned ? m_Image.Resample(h, w, 2) : m_Image.Resample(w, h, 2);
    if (!resampled && w > 0 && h > 0 && m_Image.IsValid()) {
        // A picture the kit holds but could not shrink (no memory for the fit) would be painted at
        // its full size over the window and beyond it: it counts as not read.
        m_Image.Destroy();
        info.strError = QStringLiteral("\nImage was not read");
        w = h = 0;
    }
    if (turnRight)
        m_Image.RotateRight();
    else if (turnLeft)
        m_Image.RotateLeft();
    info.nWidth = w;
    info.nHeight = h;
    if (m_Image.GetBpp() < 24)
        m_Image.IncreaseBpp(24);

    if (!conversion.MonitorProfileOpened())
        info.strError = conversion.MonitorPath() + QStringLiteral("\nError opening CMS Profile");
    conversion.Apply(m_Image, m_Image.GetJpegComponents());
}
