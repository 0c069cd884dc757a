// Pictures made at run time for the imaging tests: JPEG, PNG, TIFF, GIF and JPEG 2000 through the
// codec libraries, BMP, ICO and PNM through Qt's writers, the small formats byte by byte.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hooks, declared here: GCC installs no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

namespace fixtures {

// Whether heapPeakOf measures: only the sanitizer's allocator has the hooks it counts with. A test
// whose check needs it says it skipped that check in other builds rather than passing without it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeapMeasured = true;
#else
inline constexpr bool kHeapMeasured = false;
#endif
inline constexpr const char *kHeapNotMeasured = "heap memory is measured in sanitizer builds only";

// The most heap memory that work had allocated at once beyond what was allocated before it, in
// bytes, counted through the sanitizer's allocation hooks; -1 in builds without the sanitizer.
// Memory a decoder maps itself (the kit's large pixel blocks) is not heap memory.
inline long long heapPeakOf(const std::function<void()> &work)
{
#if defined(__SANITIZE_ADDRESS__)
    static std::atomic<bool> counting{false};
    static std::atomic<long long> live{0}, peak{0};
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void *, size_t size) {
                if (!counting)
                    return;
                const long long now = live += (long long)size;
                long long seen = peak;
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            },
            [](const volatile void *p) {
                if (counting && p)
                    live -= (long long)__sanitizer_get_allocated_size(p);
            });
        return true;
    }();
    (void)installed;
    live = 0;
    peak = 0;
    counting = true;
    work();
    counting = false;
    return peak;
#else
    work();
    return -1;
#endif
}

// The colour of pixel (x, y) from the top left: red rises to the right, green downwards.
inline void pattern(int x, int y, int w, int h, uint8_t rgb[3])
{
    // Integer scaling that reaches 255 exactly at the far edge: with w = 5 the reds are 0, 63,
    // 127, 191, 255. A side of one pixel gives 0 instead of a division by zero.
    rgb[0] = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
    rgb[1] = uint8_t(h > 1 ? y * 255 / (h - 1) : 0);
    rgb[2] = 64;
}

struct JpegOptions {
    int components = 3;                     // 1 grey, 3 colour, 4 CMYK
    bool adobe = true;                      // CMYK: write the Adobe marker (inverted CMYK)
    std::vector<QByteArray> app2;           // APP2 marker bodies, in file order
    QByteArray app1;                        // an APP1 body (EXIF)
    int densityUnit = 0, xDensity = 1, yDensity = 1;
    bool progressive = false;
    bool fullColour = false;                // colour at full resolution (4:4:4), not halved both ways
    bool flat = false;                      // every pixel flatRgb instead of the pattern
    uint8_t flatRgb[3] = {200, 120, 40};
    uint8_t cmyk[4] = {0, 0, 0, 0};         // the stored CMYK value of every pixel
};

inline QByteArray jpeg(int w, int h, const JpegOptions &o = {})
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = o.components;
    c.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (o.components == 4) {
        jpeg_set_colorspace(&c, JCS_CMYK);
        c.write_Adobe_marker = o.adobe ? TRUE : FALSE;
    }
    c.density_unit = UINT8(o.densityUnit);
    c.X_density = UINT16(o.xDensity);
    c.Y_density = UINT16(o.yDensity);
    if (o.fullColour)
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (o.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    if (!o.app1.isEmpty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(o.app1.constData()), unsigned(o.app1.size()));
    for (const QByteArray &m : o.app2)
        jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET *>(m.constData()), unsigned(m.size()));
    std::vector<uint8_t> row(size_t(w) * size_t(o.components));
    for (int x = 0; o.flat && x < w; ++x)
        std::memcpy(&row[size_t(x) * 3], o.flatRgb, 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; !o.flat && x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            uint8_t *p = &row[size_t(x) * size_t(o.components)];
            if (o.components == 1)
                p[0] = rgb[1];
            else if (o.components == 3)
                std::memcpy(p, rgb, 3);
            else
                std::memcpy(p, o.cmyk, 4);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// An APP2 body: the ICC identifier, sequence number, chunk count, then the data.
inline QByteArray iccChunk(int seq, int count, const QByteArray &data)
{
    QByteArray b("ICC_PROFILE", 12);  // with its zero byte
    // Sequence numbers count from 1 in the ICC convention. Nothing is checked here, so a test can
    // also build chunks that are out of order or have a wrong count. Each number has one byte.
    b.append(char(seq)).append(char(count)).append(data);
    return b;
}

// A libpng writer that appends to bytes.
inline void startPngWrite(QByteArray &bytes, png_structp &p, png_infop &info)
{
    p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(p);
    png_set_write_fn(p, &bytes, [](png_structp s, png_bytep d, png_size_t n) {
        static_cast<QByteArray *>(png_get_io_ptr(s))->append(reinterpret_cast<const char *>(d), qsizetype(n));
    }, nullptr);
}

inline QByteArray png(int w, int h, int colorType, int depth, bool interlaced = false, bool trns = false)
{
    QByteArray bytes;
    png_structp p = nullptr;
    png_infop info = nullptr;
    startPngWrite(bytes, p, info);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(p, info, palette, 4);
    png_byte alpha[1] = {0};
    png_color_16 trnsColor = {0, 0, 0, 0, 0};
    if (trns)
        png_set_tRNS(p, info, alpha, 1, &trnsColor);
    png_set_pHYs(p, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
    png_write_info(p, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const size_t rowBytes = (size_t(w) * size_t(channels) * size_t(depth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(rowBytes));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            png_byte *r = rows[size_t(y)].data();
            if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)) {
                const int v = colorType == PNG_COLOR_TYPE_PALETTE ? x % 4 : (x % 2) * ((1 << depth) - 1);
                r[size_t(x) * size_t(depth) / 8] |= png_byte(v << (8 - depth - (x * depth) % 8));
            } else if (colorType == PNG_COLOR_TYPE_GRAY) {
                r[x] = rgb[1];
            } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
                std::memcpy(r + x * 4, rgb, 3);
                r[x * 4 + 3] = x < w / 2 ? 255 : 0;  // right half transparent
            } else {
                std::memcpy(r + x * 3, rgb, 3);
            }
        }
    }
    std::vector<png_bytep> ptrs;
    for (auto &r : rows)
        ptrs.push_back(r.data());
    png_write_image(p, ptrs.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return bytes;
}

// A PNG of the given rows, already packed at the depth (16-bit samples big-endian); trnsGrey >= 0
// writes a grey tRNS entry of that value; gamma "gAMA" or "sRGB" writes that chunk, and a profile
// given goes into an iCCP chunk. A palette picture takes the palette given, and a tRNS chunk of
// its entries' alphas when there are any.
inline QByteArray pngRows(int w, int colorType, int depth, const std::vector<std::vector<png_byte>> &rows,
                          int trnsGrey = -1, const char *gamma = "", const QByteArray &profile = {},
                          bool interlaced = false, const std::vector<png_color> &palette = {},
                          const std::vector<png_byte> &paletteAlpha = {})
{
    QByteArray bytes;
    png_structp p = nullptr;
    png_infop info = nullptr;
    startPngWrite(bytes, p, info);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(rows.size()), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 trns = {0, 0, 0, 0, png_uint_16(trnsGrey)};
    if (trnsGrey >= 0)
        png_set_tRNS(p, info, nullptr, 0, &trns);
    if (!palette.empty())
        png_set_PLTE(p, info, palette.data(), int(palette.size()));
    if (!paletteAlpha.empty())
        png_set_tRNS(p, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    if (std::strcmp(gamma, "gAMA") == 0)
        png_set_gAMA_fixed(p, info, 45455);
    else if (std::strcmp(gamma, "sRGB") == 0)
        png_set_sRGB_gAMA_and_cHRM(p, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (!profile.isEmpty())
        png_set_iCCP(p, info, "icc", 0, reinterpret_cast<png_const_bytep>(profile.constData()), png_uint_32(profile.size()));
    png_write_info(p, info);
    std::vector<png_bytep> ptrs;
    for (const auto &r : rows)
        ptrs.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(p, ptrs.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return bytes;
}

// A large PNG of one colour, every row the same, written quickly: RGBA with half alpha when alpha.
inline QByteArray flatPng(int w, int h, int depth, bool alpha, bool interlaced)
{
    QByteArray bytes;
    png_structp p = nullptr;
    png_infop info = nullptr;
    startPngWrite(bytes, p, info);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), depth, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(p, 1);
    png_write_info(p, info);
    const int channels = alpha ? 4 : 3, bytesPerSample = depth / 8;
    const uint8_t sample[4] = {200, 120, 40, 128};
    std::vector<png_byte> row(size_t(w) * size_t(channels * bytesPerSample));
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = sample[(i / size_t(bytesPerSample)) % size_t(channels)];
    const int passes = png_set_interlace_handling(p);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y)
            png_write_row(p, row.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return bytes;
}

inline QByteArray readFile(const QString &path)
{
    // A file that can't be opened gives an empty array, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of an 8-bit RGB picture of w x h, interleaved, in strips of rowsPerStrip rows, for
// libtiff's writer.
inline void setRgbTiffFields(TIFF *t, int w, int h, uint16_t compression, uint32_t rowsPerStrip)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

// orientation: the TIFF Orientation tag to write, 0 for none; tile: tiles of that side instead of
// strips of four rows.
inline QByteArray tiffFile(int w, int h, int samples, uint16_t compression = COMPRESSION_LZW, uint16_t orientation = 0,
                           int tile = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tif");
    TIFF *t = TIFFOpen(path.toUtf8().constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(tile));
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
    }
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    if (orientation)
        TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const auto pixel = [&](int x, int y, uint8_t *p) {
        uint8_t rgb[3];
        pattern(x, y, w, h, rgb);
        if (samples == 1)
            p[0] = rgb[1];
        else
            std::memcpy(p, rgb, 3);
        if (samples == 4)
            p[3] = 255;
    };
    if (tile) {
        std::vector<uint8_t> buf(size_t(tile) * size_t(tile) * size_t(samples));
        for (int ty = 0; ty < h; ty += tile)
            for (int tx = 0; tx < w; tx += tile) {
                std::fill(buf.begin(), buf.end(), uint8_t(0));
                for (int y = ty; y < std::min(h, ty + tile); ++y)
                    for (int x = tx; x < std::min(w, tx + tile); ++x)
                        pixel(x, y, &buf[(size_t(y - ty) * size_t(tile) + size_t(x - tx)) * size_t(samples)]);
                TIFFWriteTile(t, buf.data(), uint32_t(tx), uint32_t(ty), 0, 0);
            }
    } else {
        std::vector<uint8_t> row(size_t(w) * size_t(samples));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pixel(x, y, &row[size_t(x) * size_t(samples)]);
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
    }
    TIFFClose(t);
    return readFile(path);
}

// A TIFF of the pattern at any depth: samples scaled from the pattern's 8 bits to the full range
// of their integers (signed ones offset by half of it) or to 0..1 as floating point; grey takes
// the pattern's green; a fourth RGB sample or a second grey one is alpha (unassociated), a ramp
// from opaque at the left. Strips of rowsPerStrip rows (0: the whole picture), or tiles of
// tileWidth x tileLength when tileWidth is set; flat makes every pixel the pattern's top left, for
// large pictures that compress to little.
struct TiffOptions {
    int samples = 3;
    int bits = 8;
    uint16_t format = SAMPLEFORMAT_UINT;
    bool separate = false;
    uint16_t compression = COMPRESSION_LZW;
    uint32_t rowsPerStrip = 4;
    bool flat = false;
    uint32_t tileWidth = 0, tileLength = 0;
};

inline double tiffAlpha(int x, int w)
{
    return 1.0 - 0.75 * double(x) / double(std::max(1, w - 1));
}

inline QByteArray tiffSamples(int w, int h, const TiffOptions &o)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tif");
    TIFF *t = TIFFOpen(path.toUtf8().constData(), "w");
    const bool colour = o.samples >= 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(o.samples));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(o.bits));
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, o.format);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(o.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.compression);
    if (o.tileWidth) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, o.tileWidth);
        TIFFSetField(t, TIFFTAG_TILELENGTH, o.tileLength);
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, o.rowsPerStrip ? o.rowsPerStrip : uint32_t(h));
    }
    if (o.samples == 2 || o.samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    const int planes = o.separate ? o.samples : 1, perRow = o.separate ? 1 : o.samples;
    const size_t rowBytes = (size_t(w) * size_t(perRow) * size_t(o.bits) + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    const auto put = [&](size_t index, double v) {  // v from 0 to 1
        if (o.format == SAMPLEFORMAT_IEEEFP) {
            if (o.bits == 32) {
                const float f = float(v);
                std::memcpy(&row[index * 4], &f, 4);
            } else {
                std::memcpy(&row[index * 8], &v, 8);
            }
            return;
        }
        const uint64_t top = (uint64_t(1) << o.bits) - 1;
        uint64_t u = uint64_t(v * double(top) + 0.5);
        if (o.format == SAMPLEFORMAT_INT)
            u ^= uint64_t(1) << (o.bits - 1);
        if (o.bits == 8) {
            row[index] = uint8_t(u);
        } else if (o.bits == 16) {
            const uint16_t s16 = uint16_t(u);
            std::memcpy(&row[index * 2], &s16, 2);
        } else if (o.bits == 32) {
            const uint32_t s32 = uint32_t(u);
            std::memcpy(&row[index * 4], &s32, 4);
        } else {
            for (int b = 0; b < o.bits; ++b) {
                const size_t bit = index * size_t(o.bits) + size_t(b);
                if ((u >> (o.bits - 1 - b)) & 1)
                    row[bit / 8] |= uint8_t(0x80 >> (bit % 8));
            }
        }
    };
    // A tiled picture's rows are kept until its plane is cut into tiles; tile rows are whole bytes
    // (tile widths are multiples of 16), so a tile's row is a run of a picture row's bytes.
    std::vector<std::vector<uint8_t>> planeRows;
    const auto finishRow = [&](int y, int plane) {
        if (o.tileWidth)
            planeRows.push_back(row);
        else
            TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane));
    };
    for (int plane = 0; plane < planes; ++plane) {
        planeRows.clear();
        for (int y = 0; y < h; ++y) {
            if (o.flat && y > 0) {
                finishRow(y, plane);
                continue;
            }
            std::fill(row.begin(), row.end(), uint8_t(0));
            for (int x = 0; x < w; ++x) {
                uint8_t rgb[3];
                pattern(o.flat ? 0 : x, o.flat ? 0 : y, w, h, rgb);
                for (int s = 0; s < perRow; ++s) {
                    const int sample = o.separate ? plane : s;
                    const bool alpha = sample == (colour ? 3 : 1);
                    const double v = alpha ? tiffAlpha(x, w) : double(colour ? rgb[sample] : rgb[1]) / 255.0;
                    put(size_t(x) * size_t(perRow) + size_t(s), v);
                }
            }
            finishRow(y, plane);
        }
        if (!o.tileWidth)
            continue;
        const size_t tileRow = size_t(TIFFTileRowSize64(t));
        std::vector<uint8_t> tile(size_t(TIFFTileSize64(t)));
        for (uint32_t ty = 0; ty < uint32_t(h); ty += o.tileLength)
            for (uint32_t tx = 0; tx < uint32_t(w); tx += o.tileWidth) {
                std::fill(tile.begin(), tile.end(), uint8_t(0));
                const size_t from = size_t(tx) * size_t(perRow) * size_t(o.bits) / 8;
                for (uint32_t r = 0; r < o.tileLength && ty + r < uint32_t(h); ++r)
                    std::memcpy(&tile[r * tileRow], &planeRows[ty + r][from], std::min(tileRow, rowBytes - from));
                TIFFWriteTile(t, tile.data(), tx, ty, 0, uint16_t(plane));
            }
    }
    TIFFClose(t);
    return readFile(path);
}

// A little-endian TIFF of the pattern, uncompressed RGB in one strip, with one more tag of the given
// number and `bytes` bytes of the UNDEFINED type (a layered picture's layer data, say).
inline QByteArray tiffWithTag(int w, int h, uint16_t tag, qsizetype bytes)
{
    auto put16 = [](QByteArray &b, uint32_t v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](QByteArray &b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    const uint32_t pixels = uint32_t(w * h * 3), entries = 10;
    const uint32_t ifd = 8, bits = ifd + 2 + entries * 12 + 4, strip = bits + 6, value = strip + pixels;
    QByteArray b("II*\0", 4);
    put32(b, ifd);
    put16(b, entries);
    const uint32_t e[entries][4] = {
        {256, 4, 1, uint32_t(w)}, {257, 4, 1, uint32_t(h)}, {258, 3, 3, bits}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, 1, strip}, {277, 3, 1, 3}, {278, 4, 1, uint32_t(h)}, {279, 4, 1, pixels}, {tag, 7, uint32_t(bytes), value},
    };
    for (const auto &x : e) {
        put16(b, x[0]);
        put16(b, x[1]);
        put32(b, x[2]);
        if (x[1] == 3 && x[2] == 1) {
            put16(b, x[3]);
            put16(b, 0);
        } else {
            put32(b, x[3]);
        }
    }
    put32(b, 0);
    put16(b, 8); put16(b, 8); put16(b, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            b.append(reinterpret_cast<const char *>(rgb), 3);
        }
    return b.append(QByteArray(bytes, 'L'));
}

inline QByteArray gif(int w, int h, bool interlaced = false)
{
    QByteArray bytes;
    int error = 0;
    // giflib takes a return value other than n as a failed write.
    GifFileType *g = EGifOpen(&bytes, [](GifFileType *f, const GifByteType *d, int n) {
        static_cast<QByteArray *>(f->UserData)->append(reinterpret_cast<const char *>(d), n);
        return n;
    }, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifPutScreenDesc(g, w, h, 2, 0, map);
    EGifPutImageDesc(g, 0, 0, w, h, interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    if (interlaced) {
        // Interlaced rows are written in pass order.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        // For h = 10 the rows go out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The colour
        // follows y, the row's place in the picture, so a correct decoder gets the same picture as
        // from the plain variant.
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass]) {
                for (int x = 0; x < w; ++x)
                    line[size_t(x)] = GifPixelType(y % 4);
                EGifPutLine(g, line.data(), w);
            }
    } else {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = GifPixelType(y % 4);
            EGifPutLine(g, line.data(), w);
        }
    }
    GifFreeMapObject(map);
    // Closing writes the trailer byte and frees g; bytes is complete only afterwards.
    EGifCloseFile(g, &error);
    return bytes;
}

inline QByteArray j2k(int w, int h, int comps, bool jp2, bool componentTransform = true)
{
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.numresolution = 2;  // small pictures allow few resolution levels
    params.tcp_mct = comps >= 3 && componentTransform ? 1 : 0;  // as OpenJPEG's tools use for colour
    std::vector<opj_image_cmptparm_t> cp(static_cast<size_t>(comps));
    for (auto &c : cp) {
        std::memset(&c, 0, sizeof c);
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(w);
        c.h = OPJ_UINT32(h);
        c.prec = 8;
    }
    opj_image_t *image = opj_image_create(OPJ_UINT32(comps), cp.data(), comps == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            // Grey is the pattern's green; a component beyond the colour ones is opaque alpha.
            for (int c = 0; c < comps; ++c)
                image->comps[c].data[y * w + x] = c == (comps >= 3 ? 3 : 1) ? 255 : comps < 3 ? rgb[1] : rgb[c];
        }
    QTemporaryDir dir;
    const QString path = dir.filePath(jp2 ? "t.jp2" : "t.j2k");
    opj_codec_t *codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, image);
    opj_stream_t *s = opj_stream_create_default_file_stream(path.toUtf8().constData(), OPJ_FALSE);
    opj_start_compress(codec, image, s);
    opj_encode(codec, s);
    opj_end_compress(codec, s);
    opj_stream_destroy(s);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return readFile(path);
}

// A JPEG 2000 picture of 8-bit components written marker by marker, every code-block empty, so that
// any size takes a few bytes and decodes to mid grey: the headers say what the test needs. Tiles of
// tileW x tileH (every tile's one empty packet a resolution is present), levels of the wavelet
// transform, code-blocks of 2^blockLog pixels a side and, when precinctLog is not 0, precincts of
// 2^precinctLog beyond the lowest resolution. In a JP2 file when jp2.
struct J2kLayout {
    uint32_t tileW = 0, tileH = 0;  // 0: one tile
    int levels = 0;
    int blockLog = 6;
    int precinctLog = 0;
};

inline QByteArray j2kEmpty(uint32_t w, uint32_t h, int comps, const J2kLayout &l, bool jp2 = true)
{
    auto be16 = [](QByteArray &b, uint32_t v) { b.append(char(v >> 8)).append(char(v & 0xFF)); };
    auto be32 = [&](QByteArray &b, uint32_t v) { be16(b, v >> 16); be16(b, v & 0xFFFF); };
    auto segment = [&](QByteArray &b, uint16_t marker, const QByteArray &body) {
        be16(b, marker);
        be16(b, uint32_t(body.size() + 2));
        b.append(body);
    };
    const uint32_t tw = l.tileW ? l.tileW : w, th = l.tileH ? l.tileH : h;
    QByteArray cs;
    be16(cs, 0xFF4F);
    QByteArray siz;
    be16(siz, 0);
    for (uint32_t v : {w, h, 0u, 0u, tw, th, 0u, 0u})
        be32(siz, v);
    be16(siz, uint32_t(comps));
    for (int c = 0; c < comps; ++c)
        siz.append(char(7)).append(char(1)).append(char(1));
    segment(cs, 0xFF51, siz);
    QByteArray cod;
    cod.append(char(l.precinctLog ? 1 : 0)).append(char(0));
    be16(cod, 1);
    cod.append(char(0)).append(char(l.levels)).append(char(l.blockLog - 2)).append(char(l.blockLog - 2));
    cod.append(char(0)).append(char(1));
    for (int r = 0; l.precinctLog && r <= l.levels; ++r)
        cod.append(char(r == 0 ? 0xFF : (l.precinctLog | l.precinctLog << 4)));
    segment(cs, 0xFF52, cod);
    QByteArray qcd(1, char(0x40));
    for (int b = 0; b < 3 * l.levels + 1; ++b)
        qcd.append(char((8 + (b == 0 ? 0 : b % 3 == 0 ? 2 : 1)) << 3));
    segment(cs, 0xFF5C, qcd);
    const uint32_t tiles = ((w + tw - 1) / tw) * ((h + th - 1) / th);
    const QByteArray packets(comps * (l.levels + 1), '\0');
    for (uint32_t t = 0; t < tiles; ++t) {
        QByteArray sot;
        be16(sot, t);
        be32(sot, uint32_t(12 + 2 + packets.size()));
        sot.append(char(0)).append(char(1));
        segment(cs, 0xFF90, sot);
        be16(cs, 0xFF93);
        cs.append(packets);
    }
    be16(cs, 0xFFD9);
    if (!jp2)
        return cs;
    auto box = [&](const char *type, const QByteArray &body) {
        QByteArray b;
        be32(b, uint32_t(body.size() + 8));
        return b.append(type, 4).append(body);
    };
    QByteArray ihdr;
    be32(ihdr, h);
    be32(ihdr, w);
    be16(ihdr, uint32_t(comps));
    ihdr.append(char(7)).append(char(7)).append(char(0)).append(char(0));
    QByteArray colr;
    colr.append(char(1)).append(char(0)).append(char(0));
    be32(colr, comps >= 3 ? 16 : 17);  // sRGB or grey
    QByteArray ftyp("jp2 ");
    be32(ftyp, 0);
    ftyp.append("jp2 ");
    return box("jP  ", QByteArray("\r\n\x87\n", 4)) + box("ftyp", ftyp) + box("jp2h", box("ihdr", ihdr) + box("colr", colr))
         + box("jp2c", cs);
}

// The two headers of a BMP file (the file header and a BITMAPINFOHEADER) for w x h pixels at bits a
// pixel, compressed as `compression` says (0 none, 2 run-length of 4 bits), then a palette of
// `colours` entries, all black, before the dataBytes of pixels.
inline QByteArray bmpHeaders(int w, int h, int bits, int compression, uint32_t dataBytes, int colours = 0)
{
    QByteArray b(54 + colours * 4, '\0');
    auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()) + dataBytes);
    put32(10, uint32_t(b.size()));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = char(bits);
    put32(30, uint32_t(compression));
    put32(34, dataBytes);
    put32(46, uint32_t(colours));
    return b;
}

// Qt's writers for BMP, ICO and the PNM family.
inline QByteArray qtImage(int w, int h, const char *format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Painted as RGB32 and converted last, so indexed or mono formats need no drawing code of
    // their own. If Qt has no writer for format, the result is empty.
    image.convertToFormat(pixels).save(&buffer, format);
    return bytes;
}

// Low byte first: 300 is 0x012C and becomes 2C 01.
inline void put16le(QByteArray &b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
inline void put32be(QByteArray &b, uint32_t v)
{
    b.append(char(v >> 24)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

// Uncompressed true-colour TGA, bottom-up as the format stores by default.
inline QByteArray tga(int w, int h, bool rle = false)
{
    QByteArray b;
    b.append(char(0)).append(char(0)).append(char(rle ? 10 : 2));
    b.append(5, '\0');                        // no colour map
    put16le(b, 0); put16le(b, 0); put16le(b, w); put16le(b, h);
    // 24 bits a pixel, and a descriptor of 0, which puts the origin at the bottom left; hence the
    // loop from the last row up. This ends the 18-byte header.
    b.append(char(24)).append(char(0));
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            if (rle)
                b.append(char(0));              // a raw packet of one pixel
            b.append(char(rgb[2])).append(char(rgb[1])).append(char(rgb[0]));
        }
    }
    return b;
}

// 24-bit PCX: three planes a line, run-length encoded.
inline QByteArray pcx(int w, int h)
{
    QByteArray b(128, '\0');
    b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
    auto set16 = [&](int at, int v) { b[at] = char(v & 0xFF); b[at + 1] = char(v >> 8); };
    // PCX stores the last column and row, not the size, so w = 5 is written as 4. The first column
    // and row stay 0 from the fill.
    set16(8, w - 1); set16(10, h - 1); set16(12, 150); set16(14, 150);
    b[65] = 3;
    // Lines have an even number of bytes: w = 5 gives 6, and the extra column is written as 0.
    const int bpl = (w + 1) & ~1;
    set16(66, bpl);
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bpl; ++x) {
                uint8_t rgb[3] = {0, 0, 0};
                if (x < w)
                    pattern(x, y, w, h, rgb);
                const uint8_t v = rgb[plane];
                b.append(char(0xC1)).append(char(v));  // every byte as a run of one
            }
    return b;
}

// Wireless bitmap: a checkerboard, 1 = white.
inline QByteArray wbmp(int w, int h)
{
    QByteArray b;
    b.append(char(0)).append(char(0));
    // Seven bits a byte, with the high bit set when another follows: 200 becomes 81 48. Two bytes
    // are the most it writes, so sizes go up to 16383.
    auto multi = [&](int v) {
        if (v >= 128)
            b.append(char(0x80 | (v >> 7)));
        b.append(char(v & 0x7F));
    };
    multi(w);
    multi(h);
    const int rowBytes = (w + 7) / 8;
    // Even rows begin with white and odd rows with black. Unused bits at the end of a row carry on
    // the pattern.
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < rowBytes; ++i)
            b.append(char(y % 2 ? 0x55 : 0xAA));
    return b;
}

inline QByteArray pgx(int w, int h, int depth = 8)
{
    // ML announces the high byte first and + unsigned samples, which the two-byte branch below
    // follows.
    QByteArray b = QByteArray("PG ML + ") + QByteArray::number(depth) + ' ' + QByteArray::number(w) + ' '
                 + QByteArray::number(h) + '\n';
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            if (depth > 8) {
                // Scales the 8-bit green up: at depth 12, 255 becomes 4080 and is written as 0F
                // F0.
                const int v = rgb[1] << (depth - 8);
                b.append(char(v >> 8)).append(char(v & 0xFF));
            } else
                b.append(char(rgb[1] >> (8 - depth)));
        }
    return b;
}

// Sun raster, standard 24-bit type (blue, green, red).
inline QByteArray ras(int w, int h, bool rle = false)
{
    QByteArray b;
    // Lines are padded to 16 bits: w = 5 has 15 bytes of pixels and gets 16.
    const int lineBytes = ((w * 24 + 15) / 16) * 2;
    put32be(b, 0x59A66A95); put32be(b, uint32_t(w)); put32be(b, uint32_t(h)); put32be(b, 24);
    put32be(b, uint32_t(lineBytes * h)); put32be(b, rle ? 2 : 1); put32be(b, 0); put32be(b, 0);
    for (int y = 0; y < h; ++y) {
        QByteArray line;
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pattern(x, y, w, h, rgb);
            line.append(char(rgb[2])).append(char(rgb[1])).append(char(rgb[0]));
        }
        line.resize(lineBytes, '\0');
        if (!rle) {
            b.append(line);
            continue;
        }
        for (char c : line) {
            // 0x80 starts a run in this encoding, so a literal 0x80 is written as 80 00. Other
            // bytes stand for themselves, and no real runs are produced.
            if (uchar(c) == 0x80)
                b.append(char(0x80)).append(char(0));
            else
                b.append(c);
        }
    }
    return b;
}

// A 9-byte header, 256 palette entries of four bytes, then one index a pixel, so the result has
// 1033 + w * h bytes. Entry 10 is 10, 245, 5, 0.
inline QByteArray ska(int w, int h)
{
    QByteArray b;
    put16le(b, w); put16le(b, h);
    b.append(char(3)).append(4, '\0');
    for (int i = 0; i < 256; ++i)
        b.append(char(i)).append(char(255 - i)).append(char(i / 2)).append(char(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.append(char((x + y) & 0xFF));
    return b;
}

} // namespace fixtures
