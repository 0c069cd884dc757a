#include "platform/imaging/cximagepng.h"

#include "platform/imaging/cxfile.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// Text and other ancillary chunks may not make libpng allocate without bound (a deflate bomb in a
// zTXt chunk); the pixels are bounded by the kit's own limit.
constexpr png_alloc_size_t kMaxChunkMemory = 8u * 1024u * 1024u;

struct PngState {
    CxFile *file;
    png_bytep *rows;     // row pointers, released on every way out
    png_bytep samples;   // a row of a transparent picture before it is composed, released likewise
    char message[128];
};

void readData(png_structp png, png_bytep data, png_size_t length)
{
    auto *state = static_cast<PngState *>(png_get_io_ptr(png));
    if (state->file->Read(data, 1, length) != length)
        png_error(png, "truncated file");
}

void onError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<PngState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng's own memory: no single block beyond the kit's pixel limit, whatever a chunk claims.
png_voidp boundedMalloc(png_structp, png_alloc_size_t size)
{
    return size <= CxImage::GetMaxMemory() ? std::malloc(size) : nullptr;
}

void boundedFree(png_structp, png_voidp p)
{
    std::free(p);
}

// Composes count pixels of colour and alpha samples (8 or 16 bits, big-endian) over black, on the
// stored values whatever gamma the file declares, into the row dst at the columns first,
// first + step, and so on: grey and alpha into an 8-bit grey row, blue, green, red and alpha into a
// 24-bit one.
void composeOverBlack(const png_byte *src, uint8_t *dst, png_uint_32 count, png_uint_32 first, png_uint_32 step,
                      int colours, bool sixteen)
{
    dst += size_t(first) * size_t(colours);
    const size_t advance = size_t(step) * size_t(colours);
    if (sixteen) {
        const size_t pixel = size_t(colours + 1) * 2;
        for (png_uint_32 x = 0; x < count; ++x, src += pixel, dst += advance) {
            const uint32_t a = uint32_t(src[2 * colours]) << 8 | src[2 * colours + 1];
            for (int c = 0; c < colours; ++c) {
                const uint32_t v = ((uint32_t(src[2 * c]) << 8 | src[2 * c + 1]) * a + 32767) / 65535;
                dst[c] = uint8_t((v + 128) / 257);
            }
        }
    } else {
        const size_t pixel = size_t(colours + 1);
        for (png_uint_32 x = 0; x < count; ++x, src += pixel, dst += advance) {
            const uint32_t a = src[colours];
            for (int c = 0; c < colours; ++c)
                dst[c] = uint8_t((src[c] * a + 127) / 255);
        }
    }
}

} // namespace

CxImagePNG::CxImagePNG()
    : CxImage(CXIMAGE_FORMAT_PNG)
{
}

bool CxImagePNG::Decode(CxFile *hFile)
{
    if (!hFile)
        return false;
    png_byte signature[8];
    if (hFile->Read(signature, 1, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return false;

    PngState state;
    std::memset(&state, 0, sizeof state);
    state.file = hFile;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError, onWarning, nullptr,
                                               boundedMalloc, boundedFree);
    if (!png)
        return false;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Only plain data below this point: libpng's errors jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        std::free(state.rows);
        std::free(state.samples);
        SetLastError(state.message[0] ? state.message : "PNG decoding failed");
        return false;
    }
    png_set_read_fn(png, &state, readData);
    png_set_sig_bytes(png, 8);
    png_set_chunk_malloc_max(png, kMaxChunkMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);  // the pixel limit below decides
    // Text chunks and suggested palettes are nothing the kit shows; skipped unread, their claimed
    // length costs nothing (libpng would allocate it first, and keep every palette it read).
    static const png_byte kUnused[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0, 's', 'P', 'L', 'T', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, 4);
    png_read_info(png, pinfo);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    if (WantsDimensionsOnly()) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_PNG);
    }

    // Palette and grey pictures stay palette pictures of 8 bits, with or without transparency, and
    // everything else becomes 24-bit BGR. Transparency is composed over black (the viewer's
    // background) by the kit itself: libpng would compose in linear light when the file declares a
    // gamma, so the same pixels would come out brighter with a gAMA, sRGB or iCCP chunk than without.
    // A palette's transparency goes into its entries; grey and colour pictures are expanded as
    // png_set_expand does (low-depth grey to 8 bits, the tRNS entry to an alpha channel) and
    // composed pixel by pixel.
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = !(colorType & PNG_COLOR_MASK_COLOR);
    const bool trns = png_get_valid(png, pinfo, PNG_INFO_tRNS) != 0;
    const bool transparent = !palette && ((colorType & PNG_COLOR_MASK_ALPHA) || trns);
    const bool indexed = palette || grey;
    const bool sixteen = transparent && depth == 16;
    if (transparent) {
        png_set_expand(png);
    } else {
        if (depth == 16)
            png_set_strip_16(png);
        if (palette)
            png_set_packing(png);
        else if (grey && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
    }
    if (!indexed)
        png_set_bgr(png);
    // libpng puts the passes of an interlaced picture together in the rows it is given, which can be
    // the picture's own rows when they hold what libpng writes. A transparent picture's rows are
    // composed first, so its passes come one by one instead.
    if (!transparent)
        png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);

    const int colours = grey ? 1 : 3;
    const png_byte channels = png_get_channels(png, pinfo);
    if (channels != (palette ? 1 : transparent ? colours + 1 : colours) || png_get_bit_depth(png, pinfo) != (sixteen ? 16 : 8))
        png_error(png, "unexpected channel layout");
    if (!Create(width, height, indexed ? 8 : 24, CXIMAGE_FORMAT_PNG))
        png_error(png, GetLastError());
    const size_t rowBytes = png_get_rowbytes(png, pinfo);
    if (!transparent && rowBytes > GetEffWidth())
        png_error(png, "row larger than expected");
    if (transparent && rowBytes != size_t(width) * channels * (sixteen ? 2 : 1))
        png_error(png, "row larger than expected");

    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, pinfo, &entries, &count))
            png_error(png, "missing palette");
        // Entries beyond the tRNS chunk's alphas are opaque.
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (trns)
            png_get_tRNS(png, pinfo, &alphas, &alphaCount, nullptr);
        const auto over = [](png_byte v, unsigned a) { return uint8_t((v * a + 127) / 255); };
        RGBQUAD pal[256] = {};
        for (int i = 0; i < count && i < 256; ++i) {
            const unsigned a = alphas && i < alphaCount ? alphas[i] : 255;
            pal[i] = RGBQUAD{over(entries[i].blue, a), over(entries[i].green, a), over(entries[i].red, a), 0};
        }
        SetPalette(pal, 256);
    } else if (indexed) {
        SetGrayPalette();  // 256 grey steps, as the expanded samples are
    }

    png_uint_32 xres = 0, yres = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER) {
        SetXDPI(long(xres * 0.0254 + 0.5));
        SetYDPI(long(yres * 0.0254 + 0.5));
    }

    // The end chunk is not read: a file cut after its pixels still shows.
    if (!transparent) {
        state.rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * height));
        if (!state.rows)
            png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < height; ++y)
            state.rows[y] = GetBits(height - 1 - y);  // bottom-up
        png_read_image(png, state.rows);
    } else {
        // Each pixel comes once, in the rows of the picture or of its interlace passes, which hold
        // every pixel once between them: only one row is kept, whatever the interlacing.
        state.samples = static_cast<png_bytep>(std::malloc(rowBytes));
        if (!state.samples)
            png_error(png, "out of memory");
        const bool interlaced = interlace != PNG_INTERLACE_NONE;
        for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
            const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
            const png_uint_32 cols = interlaced ? PNG_PASS_COLS(width, pass) : width;
            if (rows == 0 || cols == 0)
                continue;  // libpng skips an empty pass too
            const png_uint_32 top = interlaced ? PNG_PASS_START_ROW(pass) : 0;
            const png_uint_32 left = interlaced ? PNG_PASS_START_COL(pass) : 0;
            const png_uint_32 down = interlaced ? png_uint_32(1) << PNG_PASS_ROW_SHIFT(pass) : 1;
            const png_uint_32 across = interlaced ? png_uint_32(1) << PNG_PASS_COL_SHIFT(pass) : 1;
            for (png_uint_32 r = 0; r < rows; ++r) {
                png_read_row(png, state.samples, nullptr);
                composeOverBlack(state.samples, GetBits(height - 1 - (top + r * down)), cols, left, across, colours,
                                 sixteen);
            }
        }
    }
    png_destroy_read_struct(&png, &pinfo, nullptr);
    std::free(state.rows);
    std::free(state.samples);
    return true;
}
