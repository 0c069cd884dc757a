// Photograph-like pictures for the benchmarks: smooth gradients with some noise, so that the codecs
// have real work, row by row, and written as JPEG.
#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace photo {

// The noise of the rows, the same sequence in every run.
struct Noise {
    uint32_t seed = 12345;
    int next()
    {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 28) - 8;
    }
};

// Row y of a w x h picture as red, green, blue, step bytes a pixel.
inline void row(int y, int w, int h, Noise &noise, uint8_t *rgb, int step)
{
    for (int x = 0; x < w; ++x, rgb += step) {
        const int n = noise.next();
        rgb[0] = uint8_t(std::clamp(x * 255 / w + n, 0, 255));
        rgb[1] = uint8_t(std::clamp(y * 255 / h + n, 0, 255));
        rgb[2] = uint8_t(std::clamp((x + y) * 127 / (w + h) + 64 + n, 0, 255));
    }
}

// A baseline JPEG at quality 90 with colour halved both ways, or, with progressiveFullColour, a
// progressive one with colour at full resolution.
inline bool writeJpeg(const QString &path, int w, int h, bool progressiveFullColour = false)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressiveFullColour) {
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> rgb(size_t(w) * 3);
    Noise noise;
    while (c.next_scanline < c.image_height) {
        row(int(c.next_scanline), w, h, noise, rgb.data(), 3);
        JSAMPROW r = rgb.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(out) == 0;
}

} // namespace photo
