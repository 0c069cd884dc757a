#include "platform/imaging/cximagetif.h"

#include "platform/imaging/cxfile.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace {

struct TiffStream {
    CxFile *file;
    int64_t base;  // the TIFF starts here within the stream
    char message[160];
};

tsize_t readProc(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *s = static_cast<TiffStream *>(h);
    return size > 0 ? tsize_t(s->file->Read(buf, 1, size_t(size))) : 0;
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto *s = static_cast<TiffStream *>(h);
    if (off > toff_t(INT64_MAX))
        return toff_t(-1);
    const int64_t o = int64_t(off);
    const bool ok = whence == SEEK_SET ? s->file->Seek(s->base + o, SEEK_SET) : s->file->Seek(o, whence);
    return ok ? toff_t(s->file->Tell() - s->base) : toff_t(-1);
}

int closeProc(thandle_t) { return 0; }

toff_t sizeProc(thandle_t h)
{
    auto *s = static_cast<TiffStream *>(h);
    return toff_t(s->file->Size() - s->base);
}

int mapProc(thandle_t h, tdata_t *base, toff_t *size)
{
    // The bytes are in memory already: libtiff reads them in place.
    auto *s = static_cast<TiffStream *>(h);
    *base = const_cast<uint8_t *>(s->file->Data() + s->base);
    *size = toff_t(s->file->Size() - s->base);
    return 1;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

int onError(TIFF *, void *user, const char *module, const char *fmt, va_list ap)
{
    auto *s = static_cast<TiffStream *>(user);
    if (!s->message[0]) {
        int n = std::snprintf(s->message, sizeof s->message, "%s: ", module ? module : "TIFF");
        if (n > 0 && size_t(n) < sizeof s->message)
            std::vsnprintf(s->message + n, sizeof s->message - size_t(n), fmt, ap);
    }
    return 1;  // handled: nothing reaches the process-wide handler
}

int onWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// libtiff's reader needs four bytes a pixel besides the picture itself; it reads the picture in
// bands of whole strips or tiles of about this many bytes, so that its buffer stays small.
constexpr uint64_t kBandBytes = 8u << 20;

// The rows a band holds: whole strips (or tiles) of the file, as many as fit the band's bytes, and
// at least one.
uint32_t bandRows(TIFF *tif, uint32_t width, uint32_t height)
{
    uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint64_t units = std::max<uint64_t>(1, kBandBytes / (uint64_t(width) * 4 * unit));
    return uint32_t(std::min<uint64_t>(units * unit, height));
}

// The rows as stored, the first at the top, band by band into the kit's bottom-up rows. The
// Orientation tag is not applied here: the viewer turns every picture by its EXIF orientation in one
// place, and libtiff's own reading would flip by the tag a second time. libtiff composes alpha as
// premultiplied colour, which is the picture over black.
bool readRows(TIFF *tif, CxImage &image, uint32_t width, uint32_t height, uint32_t band, char message[1024])
{
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 1, message))
        return false;
    img.orientation = ORIENTATION_TOPLEFT;
    img.req_orientation = ORIENTATION_BOTLEFT;  // the band's first raster row is its bottom line
    auto *raster = static_cast<uint32_t *>(std::malloc(size_t(width) * band * 4));
    bool ok = raster != nullptr;
    for (uint32_t top = 0; ok && top < height; top += band) {
        const uint32_t rows = std::min(band, height - top);
        img.row_offset = int(top);
        ok = TIFFRGBAImageGet(&img, raster, width, rows) != 0;
        for (uint32_t j = 0; ok && j < rows; ++j) {
            const uint32_t *src = raster + size_t(j) * width;
            uint8_t *dst = image.GetBits(height - top - rows + j);
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                dst[0] = uint8_t(TIFFGetB(src[x]));
                dst[1] = uint8_t(TIFFGetG(src[x]));
                dst[2] = uint8_t(TIFFGetR(src[x]));
            }
        }
    }
    std::free(raster);
    TIFFRGBAImageEnd(&img);
    return ok;
}

} // namespace

CxImageTIF::CxImageTIF()
    : CxImage(CXIMAGE_FORMAT_TIF)
{
}

bool CxImageTIF::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() < 8)
        return false;
    const uint8_t *p = hFile->Current();
    const bool ii = p[0] == 'I' && p[1] == 'I' && (p[2] == 42 || p[2] == 43) && p[3] == 0;
    const bool mm = p[0] == 'M' && p[1] == 'M' && p[2] == 0 && (p[3] == 42 || p[3] == 43);
    if (!ii && !mm)
        return false;

    TiffStream stream{hFile, hFile->Tell(), {}};
    TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(CXIMAGE_MAX_MEMORY));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &stream);
    TIFF *tif = TIFFClientOpenExt("picture", "rm", &stream, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  mapProc, unmapProc, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        SetLastError(stream.message[0] ? stream.message : "TIFF header not read");
        return false;
    }

    bool ok = false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    char message[1024] = {};
    if (width == 0 || height == 0) {
        SetLastError("TIFF without a size");
    } else if (WantsDimensionsOnly()) {
        ok = SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_TIF);
    } else if (!TIFFRGBAImageOK(tif, message)) {
        SetLastError(message);
    } else if (uint64_t(width) * bandRows(tif, width, height) * 4 > CXIMAGE_MAX_MEMORY) {
        SetLastError("CXIMAGE_MAX_MEMORY exceeded");
    } else if (Create(width, height, 24, CXIMAGE_FORMAT_TIF)) {
        if (readRows(tif, *this, width, height, bandRows(tif, width, height), message)) {
            float xres = 0, yres = 0;
            uint16_t unit = RESUNIT_INCH;
            TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
            const double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
            if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6f)
                SetXDPI(long(xres * f + 0.5));
            if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && yres > 0 && yres < 1e6f)
                SetYDPI(long(yres * f + 0.5));
            ok = true;
        } else {
            SetLastError(stream.message[0] ? stream.message : message[0] ? message : "TIFF pixels not read");
        }
    }
    TIFFClose(tif);
    if (!ok)
        Destroy();
    return ok;
}
