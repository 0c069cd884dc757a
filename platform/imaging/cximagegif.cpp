/*
 * Reads a GIF through giflib, which pulls its bytes from a CxFile by way of a callback, and
 * produces an 8-bit palette picture the size of the logical screen. Decode walks the record
 * stream, remembering a transparent index from any graphics control extension until it meets the
 * first image record. It then creates the picture, sets the palette, fills the screen and copies
 * the frame's rows over that fill. A scope guard closes the giflib handle on each way out.
 */
#include "platform/imaging/cximagegif.h"

#include "platform/imaging/cxfile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A length of zero or below returns 0 before the cast to size_t, which would turn a negative into
// a huge count.
int readGif(GifFileType *gif, GifByteType *buffer, int length)
{
    auto *file = static_cast<CxFile *>(gif->UserData);
    return length > 0 ? int(file->Read(buffer, 1, size_t(length))) : 0;
}

struct GifCloser {
    // Null when DGifOpen failed, so the destructor tests it before closing.
    GifFileType *gif;
    ~GifCloser()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

} // namespace

CxImageGIF::CxImageGIF()
    : CxImage(CXIMAGE_FORMAT_GIF)
{
}

bool CxImageGIF::Decode(CxFile *hFile)
{
    // The size test comes first so that memcmp has its three bytes to read.
    if (!hFile || hFile->Remaining() < 6 || std::memcmp(hFile->Current(), "GIF", 3) != 0)
        return false;
    int error = 0;
    GifCloser closer{DGifOpen(hFile, readGif, &error)};
    GifFileType *gif = closer.gif;
    if (!gif) {
        SetLastError("GIF header not read");
        return false;
    }
    const uint32_t width = uint32_t(std::max(0, gif->SWidth)), height = uint32_t(std::max(0, gif->SHeight));
    if (width == 0 || height == 0) {
        SetLastError("GIF without a size");
        return false;
    }
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 8, CXIMAGE_FORMAT_GIF);

    // No pixel byte equals -1, so without a transparent index every on-screen pixel is copied.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                break;
            // ext[0] is the block's length, bit 0 of ext[1] says an index is present, and ext[4]
            // holds it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparent = ext[4];
            // The remaining sub-blocks must be read until ext is null before the next record type
            // can be asked for.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                    return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            break;
        // The first frame, placed on the logical screen; the rest of the screen is the background
        // colour (or the transparent index, which shows as that palette entry).
        const GifImageDesc &desc = gif->Image;
        // The frame's own colour table wins over the screen's.
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (desc.Width <= 0 || desc.Height <= 0 || !map || !map->Colors) {
            SetLastError("GIF frame without size or colours");
            return false;
        }
        if (!Create(width, height, 8, CXIMAGE_FORMAT_GIF))
            return false;
        RGBQUAD pal[256] = {};
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            pal[i] = RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
        if (transparent >= 0)
            pal[transparent] = RGBQUAD{0, 0, 0, 0};  // transparent shows the black behind it, as PNG does
        SetPalette(pal, 256);
        const uint8_t fill = uint8_t(transparent >= 0 ? transparent : gif->SBackGroundColor);
        std::memset(GetBits(0), fill, size_t(GetEffWidth()) * height);

        std::vector<GifPixelType> line(size_t(desc.Width));
        // Clips to the screen and flips, since rows are stored bottom up: height 10, Top 2, y 0
        // lands in GetBits(7).
        auto putLine = [&](int y) {
            const int64_t py = int64_t(desc.Top) + y;
            if (py < 0 || py >= int64_t(height))
                return;
            uint8_t *dst = GetBits(uint32_t(height - 1 - py));
            for (int x = 0; x < desc.Width; ++x) {
                const int64_t px = int64_t(desc.Left) + x;
                if (px >= 0 && px < int64_t(width) && int(line[size_t(x)]) != transparent)
                    dst[px] = line[size_t(x)];
            }
        };
        if (desc.Interlace) {
            // Ten rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = start[pass]; y < desc.Height; y += step[pass]) {
                    if (IsCancelled() || DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                        return false;
                    putLine(y);
                }
            }
        } else {
            for (int y = 0; y < desc.Height; ++y) {
                if (IsCancelled() || DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    return false;
                putLine(y);
            }
        }
        return true;
    }
    SetLastError("GIF without a frame");
    return false;
}
