#include "platform/imaging/cximagetif.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/oversizedmetadata.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct TiffStream {
    CxFile *file;
    int64_t base;  // the TIFF starts here within the stream
    char message[160];
    std::vector<MetadataPatch> patches;  // tags too large to read, which libtiff finds empty
};

tsize_t readProc(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *s = static_cast<TiffStream *>(h);
    const uint64_t at = uint64_t(s->file->Tell() - s->base);
    const size_t n = size > 0 ? s->file->Read(buf, 1, size_t(size)) : 0;
    ApplyMetadataPatches(s->patches, at, static_cast<uint8_t *>(buf), n);
    return tsize_t(n);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto *s = static_cast<TiffStream *>(h);
    // toff_t is unsigned, so a larger offset would turn negative in the cast below.
    if (off > toff_t(INT64_MAX))
        return toff_t(-1);
    const int64_t o = int64_t(off);
    // Only absolute offsets need the base: with base 100, offset 8 goes to stream position 108 and
    // is reported as 8.
    const bool ok = whence == SEEK_SET ? s->file->Seek(s->base + o, SEEK_SET) : s->file->Seek(o, whence);
    return ok ? toff_t(s->file->Tell() - s->base) : toff_t(-1);
}

// The CxFile stays open, since it belongs to Decode's caller.
int closeProc(thandle_t) { return 0; }

toff_t sizeProc(thandle_t h)
{
    auto *s = static_cast<TiffStream *>(h);
    return toff_t(s->file->Size() - s->base);
}

int mapProc(thandle_t h, tdata_t *base, toff_t *size)
{
    // The bytes are in memory already (a mapped file, mostly): libtiff decodes each strip and tile
    // where it lies instead of reading it into a block of its own, which for a picture stored as one
    // compressed strip would be the whole compressed picture.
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
        // snprintf returns the length it wanted, so 160 or more means the prefix alone filled the
        // buffer.
        if (n > 0 && size_t(n) < sizeof s->message)
            std::vsnprintf(s->message + n, sizeof s->message - size_t(n), fmt, ap);
    }
    return 1;  // handled: nothing reaches the process-wide handler
}

int onWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// libtiff's RGBA reader needs four bytes a pixel besides the picture itself; it reads the picture in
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
bool readRgbaRows(TIFF *tif, CxImage &image, uint32_t width, uint32_t height, char message[1024])
{
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 1, message))
        return false;
    img.orientation = ORIENTATION_TOPLEFT;
    img.req_orientation = ORIENTATION_BOTLEFT;  // the band's first raster row is its bottom line
    const uint32_t band = bandRows(tif, width, height);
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

// How many times its rows' bytes a strip or tile may take compressed. No scheme libtiff reads makes
// data much larger than that: fax codes take at most about 8 bits for a pixel of one bit, JPEG two
// bytes a sample, LZW a bit and a half for a byte, PackBits and deflate hardly more than the data.
// Beyond that, and a little for each row (a fax row's end code and fill bits), a strip is no
// picture's: it is refused before any of it is read, as decoding it would read (or, where libtiff
// copies a strip, allocate) what its byte count claims.
constexpr uint64_t kMaxExpansion = 16;
constexpr uint64_t kRowSlack = 16, kStripSlack = 64u << 10;

bool stripsWithinNeed(TIFF *tif, uint32_t height)
{
    const bool tiled = TIFFIsTiled(tif);
    const uint64_t raw = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    uint32_t rows = 0;
    if (tiled)
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::clamp<uint32_t>(rows, 1, height);
    if (raw == 0 || raw > UINT64_MAX / (2 * kMaxExpansion))
        return true;  // no size libtiff can read: it says why
    const uint64_t most = raw * kMaxExpansion + uint64_t(rows) * kRowSlack + kStripSlack;
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count; ++i)
        if (TIFFGetStrileByteCount(tif, i) > most)
            return false;
    return true;
}

constexpr uint16_t kMaxSamples = 16;

// How the samples of a picture read row by row are laid out and what they mean.
struct SampleLayout {
    uint16_t photometric = 0;
    uint16_t bits = 0;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t samples = 0;    // a pixel's samples, colour and extra
    uint16_t colours = 0;    // 1 grey or palette, 3 RGB, 4 CMYK
    int alpha = -1;          // index of the alpha sample, -1 without one
    bool associated = false; // alpha already multiplied into the colour
    bool separate = false;   // one plane a sample
    double low = 0, high = 1;  // the range of floating-point samples
};

// Whether the picture is one the kit reads row by row: strips or tiles of grey, RGB, palette or
// CMYK samples, integers of 1 to 32 bits or floating point of 16, 32 or 64 bits, interleaved or
// each sample in a plane of its own, with or without alpha. A strip as large as the picture is
// read a row at a time this way, and libtiff's RGBA reader takes neither deep nor floating-point
// samples, and misreads signed ones in tiles. JPEG-compressed pictures, luma and colour
// differences, CIE L*a*b* and LogLuv stay with the RGBA reader.
bool scanlineLayout(TIFF *tif, SampleLayout &l)
{
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    l.separate = planar == PLANARCONFIG_SEPARATE;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        l.colours = 1;
        break;
    case PHOTOMETRIC_RGB:
        l.colours = 3;
        break;
    case PHOTOMETRIC_PALETTE:
        l.colours = 1;
        if (l.bits > 8 || l.format != SAMPLEFORMAT_UINT)
            return false;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK || l.samples < 4)
            return false;
        l.colours = 4;
        break;
    }
    default:
        return false;
    }
    // More samples than colour, alpha and a few channels of their own (spot colours) are no picture
    // the kit shows, and each would cost its share of every row.
    if (l.samples < l.colours || l.samples > kMaxSamples)
        return false;
    if (l.format == SAMPLEFORMAT_VOID)
        l.format = SAMPLEFORMAT_UINT;
    const bool integer = (l.format == SAMPLEFORMAT_UINT || l.format == SAMPLEFORMAT_INT) && l.bits >= 1 && l.bits <= 32;
    const bool floating = l.format == SAMPLEFORMAT_IEEEFP && (l.bits == 16 || l.bits == 32 || l.bits == 64);
    if (!integer && !floating)
        return false;
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra
        && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = l.colours;
        l.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    } else if (extraCount == 0 && l.photometric == PHOTOMETRIC_RGB && l.samples == 4) {
        l.alpha = 3;  // as libtiff's RGBA reader takes a fourth sample that is not described
        l.associated = true;
    }
    if (l.alpha >= l.samples || l.photometric == PHOTOMETRIC_PALETTE)
        l.alpha = -1;
    if (floating) {
        double v = 0;
        if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &v))
            l.low = v;
        if (TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &v))
            l.high = v;
        if (!(l.high > l.low))
            l.low = 0, l.high = 1;
    }
    return true;
}

float halfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float v = exponent == 0 ? std::ldexp(float(mantissa), -24)
            : exponent == 31 ? (mantissa ? NAN : INFINITY)
                             : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -v : v;
}

// Sample `index` of each of `pixels` pixels of `stride` samples in a row as libtiff gives it
// (bit-packed from the high bit for depths other than 8, 16, 24, 32 and 64 bits, which come whole in
// the machine's byte order), scaled to 8 bits; palette indexes as they are. The row has eight bytes
// to spare beyond its samples.
void samplesTo8Bits(const uint8_t *row, uint32_t pixels, uint32_t stride, uint32_t index, const SampleLayout &l, uint8_t *out)
{
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
    const uint32_t bits = l.bits;
    if (l.format == SAMPLEFORMAT_IEEEFP) {
        const double scale = 255.0 / (l.high - l.low);
        for (uint32_t x = 0; x < pixels; ++x) {
            const uint8_t *p = row + (size_t(x) * stride + index) * (bits / 8);
            double v;
            if (bits == 16) {
                uint16_t h;
                std::memcpy(&h, p, 2);
                v = halfToFloat(h);
            } else if (bits == 32) {
                float f;
                std::memcpy(&f, p, 4);
                v = f;
            } else {
                std::memcpy(&v, p, 8);
            }
            v = (v - l.low) * scale;
            out[x] = v >= 0 ? uint8_t(std::min(v, 255.0) + 0.5) : 0;  // NaN gives 0 as well
        }
        return;
    }
    const uint64_t top = (uint64_t(1) << bits) - 1;
    const uint32_t sign = l.format == SAMPLEFORMAT_INT ? uint32_t(1) << (bits - 1) : 0;
    for (uint32_t x = 0; x < pixels; ++x) {
        const size_t element = size_t(x) * stride + index;
        uint32_t v;
        if (bits == 8) {
            v = row[element];
        } else if (bits == 16) {
            uint16_t w;
            std::memcpy(&w, row + element * 2, 2);
            v = w;
        } else if (bits == 32) {
            std::memcpy(&v, row + element * 4, 4);
        } else if (bits == 24) {
            const uint8_t *p = row + element * 3;
            v = std::endian::native == std::endian::little ? uint32_t(p[0] | p[1] << 8 | p[2] << 16)
                                                           : uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
        } else {
            // The five bytes from the sample's first hold all of its bits.
            const uint64_t bitPos = uint64_t(element) * bits;
            const uint8_t *p = row + (bitPos >> 3);
            const uint64_t window = uint64_t(p[0]) << 32 | uint64_t(p[1]) << 24 | uint64_t(p[2]) << 16
                                  | uint64_t(p[3]) << 8 | p[4];
            v = uint32_t((window >> (40 - (bitPos & 7) - bits)) & top);
        }
        // Signed samples count from the middle of the range, as the unsigned ones from its bottom.
        v = (v ^ sign) & uint32_t(top);
        out[x] = palette ? uint8_t(v) : uint8_t((uint64_t(v) * 255 + top / 2) / top);
    }
}

// Puts sample `index` of count pixels (as 8-bit values) into the kit's row, in the order the samples
// come: colour first, then alpha, which composes the colour over black.
void putSample(const SampleLayout &l, int index, const uint8_t *v, uint32_t count, uint8_t *dst)
{
    if (index == l.alpha) {
        if (l.associated)
            return;  // the colour is over black already
        const int channels = l.colours == 1 ? 1 : 3;
        for (uint32_t x = 0; x < count; ++x, ++v)
            for (int c = 0; c < channels; ++c) {
                uint8_t &p = dst[size_t(x) * size_t(channels) + size_t(c)];
                p = uint8_t((unsigned(p) * *v + 127) / 255);
            }
        return;
    }
    if (index >= l.colours)
        return;  // extra samples the kit does not show
    if (l.colours == 1) {
        const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t x = 0; x < count; ++x, ++v)
            dst[x] = invert ? uint8_t(255 - *v) : *v;
    } else if (l.colours == 3 || index < 3) {
        // Red, green and blue into the row's blue-green-red; cyan, magenta and yellow as the light
        // they leave, which black then takes away, as libtiff's RGBA reader does.
        const bool ink = l.colours == 4;
        uint8_t *p = dst + (2 - index);
        for (uint32_t x = 0; x < count; ++x, ++v, p += 3)
            *p = ink ? uint8_t(255 - *v) : *v;
    } else {
        for (uint32_t x = 0; x < count; ++x, ++v)
            for (int c = 0; c < 3; ++c) {
                uint8_t &p = dst[size_t(x) * 3 + size_t(c)];
                p = uint8_t(unsigned(p) * (255u - *v) / 255u);
            }
    }
}

// Where a row of the file's samples lies once read: in one piece for a row of a strip, in one piece
// a tile across for a row of tiles, each piece's samples packed from its own first byte.
struct RowPieces {
    const uint8_t *first = nullptr;
    size_t step = 0;      // bytes from a piece to the next
    uint32_t pixels = 0;  // pixels a piece (the last one is cut at the picture's width)
};

// The rows as stored, the first at the top (see readRgbaRows for the Orientation tag), plane after
// plane when each sample has its own. Strips come a row at a time through libtiff's scanline
// interface, tiles a row of tiles at a time: beside the picture only a row of the file is held, or
// the rows of one row of tiles, however large the strips. That buffer counts against the pixel
// limit as a picture would: a size that needs more is refused before it is allocated.
bool readRows(TIFF *tif, CxImage &image, const SampleLayout &l, uint32_t width, uint32_t height, const char *&why)
{
    why = nullptr;
    const bool tiled = TIFFIsTiled(tif);
    const uint64_t perPixel = l.separate ? 1 : l.samples;  // samples a pixel in one plane
    uint32_t tileWidth = width, tileLength = 1;
    if (tiled && (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength)
                  || tileWidth == 0 || tileLength == 0))
        return false;
    const uint64_t rowBytes = tiled ? TIFFTileRowSize64(tif) : TIFFScanlineSize64(tif);
    if (rowBytes == 0 || rowBytes < (uint64_t(tileWidth) * perPixel * l.bits + 7) / 8)
        return false;
    // Rows of a tile below the picture's last are never decoded, nor held.
    const uint32_t bandRows = std::min(tileLength, height);
    const uint32_t across = uint32_t((uint64_t(width) + tileWidth - 1) / tileWidth);
    const uint64_t limit = CxImage::GetMaxMemory();
    const uint64_t pieceBytes = rowBytes <= limit / bandRows ? rowBytes * bandRows : limit + 1;
    if (pieceBytes > limit / across) {
        why = tiled ? "TIFF tile row larger than the memory limit" : "TIFF row larger than the memory limit";
        return false;
    }
    // Eight bytes beyond the last piece for the reading of bit-packed samples.
    std::vector<uint8_t> buffer(size_t(pieceBytes * across) + 8);
    std::vector<uint8_t> values(width);
    RowPieces row{buffer.data(), size_t(pieceBytes), tileWidth};
    // Samples beyond the colour and alpha are never converted, nor their planes read.
    const auto shown = [&l](int sample) { return sample < l.colours || sample == l.alpha; };
    const int planes = l.separate ? l.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        if (l.separate && !shown(plane))
            continue;
        for (uint32_t y = 0; y < height; ++y) {
            if (!tiled) {
                if (TIFFReadScanline(tif, buffer.data(), y, uint16_t(plane)) < 0)
                    return false;
            } else if (y % tileLength == 0) {
                const tmsize_t want = tmsize_t(rowBytes * std::min(tileLength, height - y));
                for (uint32_t t = 0; t < across; ++t) {
                    const uint32_t tile = TIFFComputeTile(tif, t * tileWidth, y, 0, uint16_t(plane));
                    if (TIFFReadEncodedTile(tif, tile, buffer.data() + size_t(t) * row.step, want) != want)
                        return false;
                }
                row.first = buffer.data();
            } else {
                row.first += rowBytes;
            }
            uint8_t *dst = image.GetBits(height - 1 - y);
            for (int s = l.separate ? plane : 0; s < (l.separate ? plane + 1 : l.samples); ++s) {
                if (!shown(s))
                    continue;
                const uint32_t stride = uint32_t(perPixel), index = l.separate ? 0 : uint32_t(s);
                for (uint32_t t = 0, x = 0; t < across; ++t, x += row.pixels)
                    samplesTo8Bits(row.first + size_t(t) * row.step, std::min(row.pixels, width - x), stride, index, l,
                                   values.data() + x);
                putSample(l, s, values.data(), width, dst);
            }
        }
    }
    return true;
}

// The palette of a palette picture; libtiff's maps are 16 bits an entry, but some writers store 8.
void setColourMap(TIFF *tif, CxImage &image, uint16_t bits)
{
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
        return;
    const uint32_t n = uint32_t(1) << bits;
    bool sixteen = false;
    for (uint32_t i = 0; i < n; ++i)
        sixteen = sixteen || r[i] > 255 || g[i] > 255 || b[i] > 255;
    const auto to8 = [sixteen](uint16_t v) { return uint8_t(sixteen ? uint32_t(v) * 255 / 65535 : v); };
    RGBQUAD pal[256] = {};
    for (uint32_t i = 0; i < n && i < 256; ++i)
        pal[i] = RGBQUAD{to8(b[i]), to8(g[i]), to8(r[i]), 0};
    image.SetPalette(pal, 256);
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

    TiffStream stream{hFile, hFile->Tell(), {}, OversizedMetadata(p, hFile->Remaining())};
    TIFFOpenOptions *opts = TIFFOpenOptionsAlloc();
    if (!opts)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(GetMaxMemory()));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &stream);
    // A mapped file's directories libtiff reads in place too, past readProc: tags to hide can be hidden
    // only without the mapping. The viewer and Load hide them in their own mapping of the file, so
    // that there are none here and the strips are read in place.
    const char *mode = stream.patches.empty() ? "r" : "rm";
    TIFF *tif = TIFFClientOpenExt("picture", mode, &stream, readProc, writeProc, seekProc, closeProc, sizeProc,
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
    SampleLayout layout;
    bool scanline = false;
    if (width == 0 || height == 0) {
        SetLastError("TIFF without a size");
    } else if (WantsDimensionsOnly()) {
        ok = SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_TIF);
    } else if (!stripsWithinNeed(tif, height)) {
        SetLastError("TIFF strip larger than its rows can need");
    } else if (!(scanline = scanlineLayout(tif, layout)) && !TIFFRGBAImageOK(tif, message)) {
        SetLastError(message);
    } else if (Create(width, height, scanline && layout.colours == 1 ? 8 : 24, CXIMAGE_FORMAT_TIF)) {
        if (scanline && layout.photometric == PHOTOMETRIC_PALETTE)
            setColourMap(tif, *this, layout.bits);
        const char *why = nullptr;
        if (scanline ? readRows(tif, *this, layout, width, height, why) : readRgbaRows(tif, *this, width, height, message)) {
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
            SetLastError(why ? why : stream.message[0] ? stream.message : message[0] ? message : "TIFF pixels not read");
        }
    }
    TIFFClose(tif);
    if (!ok)
        Destroy();
    return ok;
}
