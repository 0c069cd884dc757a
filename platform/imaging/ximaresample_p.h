// The two passes of the kit's bicubic resampling, into 24-bit rows: per-axis fixed-point weights, a
// horizontal pass that filters along each row, and a vertical pass that filters down the columns.
// Each pass works on a range of output rows, so the caller can run ranges side by side; the integer
// arithmetic is exact, so every way of running them gives the same bytes. The pass that reads the
// picture also takes palette pictures, whose every tap reads its pixel's colour from the palette:
// the same bytes as from the picture raised to 24 bits first, without the memory of that raise.
#pragma once

#include "platform/imaging/ximadef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ximaresample {

// Rows of a picture or of a buffer, a stride apart; no table of row addresses, which for a picture
// of few columns would take more memory than its pixels.
struct Rows {
    uint8_t *base = nullptr;
    size_t stride = 0;
    uint8_t *operator[](size_t y) const { return base + y * stride; }
};

// A picture of 1, 4 or 8 bits a pixel and its palette.
struct IndexedRows {
    Rows rows;
    uint16_t bpp = 8;
    const RGBQUAD *palette = nullptr;
};

// The palette index of pixel x of a row of 1, 4 or 8 bits a pixel (the first pixel in the high bits).
inline uint8_t paletteIndex(const uint8_t *row, uint32_t x, uint16_t bpp)
{
    switch (bpp) {
    case 8: return row[x];
    case 4: return uint8_t((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    default: return uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

// Weights carry this many fraction bits; every output position's weights sum to 1 << kWeightBits.
inline constexpr int kWeightBits = 14;

// For every output position: the first source index, how many taps follow it, and their weights
// (stride values each, zero past the count). Weights stay within 16 bits: the normalised bicubic
// kernel never rises much above 1 (about 1.13 at the picture's edges).
struct AxisWeights {
    int stride = 0;
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int16_t> weights;
    // For the vector passes: groups of four taps the widest position needs (every position takes as
    // many: the extra weights are zero, and a loop that runs the same number of times everywhere is
    // one the processor predicts), and the weights as those passes load them, 8 values a group.
    int groups = 1;
    std::vector<int32_t> spread;
};

AxisWeights makeWeights(uint32_t srcSize, uint32_t dstSize);

// Rows [firstRow, lastRow) of src (srcWidth pixels of 3 bytes) filtered into dst rows of w.first.size()
// pixels.
void horizontalPass(const Rows &src, uint32_t srcWidth, const Rows &dst, const AxisWeights &w, uint32_t firstRow,
                    uint32_t lastRow);
void horizontalPass(const IndexedRows &src, const Rows &dst, const AxisWeights &w, uint32_t firstRow, uint32_t lastRow);

// Output rows [firstRow, lastRow) of rowBytes bytes each, every byte filtered down its column from the
// srcRows rows of src; from a palette picture, rows of width pixels of 3 bytes.
void verticalPass(const Rows &src, uint32_t srcRows, const Rows &dst, uint32_t rowBytes, const AxisWeights &w,
                  uint32_t firstRow, uint32_t lastRow);
void verticalPass(const IndexedRows &src, uint32_t srcRows, uint32_t width, const Rows &dst, const AxisWeights &w,
                  uint32_t firstRow, uint32_t lastRow);

} // namespace ximaresample
