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
    png_bytep *rows;  // row pointers, released on every way out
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
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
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
        SetLastError(state.message[0] ? state.message : "PNG decoding failed");
        return false;
    }
    png_set_read_fn(png, &state, readData);
    png_set_sig_bytes(png, 8);
    png_set_chunk_malloc_max(png, kMaxChunkMemory);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);  // the pixel limit below decides
    png_read_info(png, pinfo);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    if (WantsDimensionsOnly()) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_PNG);
    }

    // Palette and grey pictures up to 8 bits stay palette pictures; everything else, and anything
    // with transparency, becomes 24-bit BGR composed over black (the viewer's background).
    const bool transparent = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, pinfo, PNG_INFO_tRNS);
    bool indexed = false;
    if (depth == 16)
        png_set_strip_16(png);
    if (transparent) {
        png_color_16 black = {0, 0, 0, 0, 0};
        png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (transparent)
            png_set_palette_to_rgb(png);
        else {
            indexed = true;
            png_set_packing(png);
        }
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (transparent)
            png_set_gray_to_rgb(png);
        else
            indexed = true;
    }
    if (!indexed)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);

    const png_byte channels = png_get_channels(png, pinfo);
    if ((indexed && channels != 1) || (!indexed && channels != 3))
        png_error(png, "unexpected channel layout");
    if (!Create(width, height, indexed ? 8 : 24, CXIMAGE_FORMAT_PNG))
        png_error(png, GetLastError());
    if (png_get_rowbytes(png, pinfo) > GetEffWidth())
        png_error(png, "row larger than expected");

    if (colorType == PNG_COLOR_TYPE_PALETTE && indexed) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, pinfo, &palette, &count))
            png_error(png, "missing palette");
        RGBQUAD pal[256] = {};
        for (int i = 0; i < count && i < 256; ++i)
            pal[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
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

    state.rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * height));
    if (!state.rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = GetBits(height - 1 - y);  // bottom-up
    // The end chunk is not read: a file cut after its pixels still shows.
    png_read_image(png, state.rows);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    std::free(state.rows);
    return true;
}
