// The two passes of the kit's bicubic resampling, on 24-bit rows: per-axis fixed-point weights, a
// horizontal pass that filters along each row, and a vertical pass that filters down the columns.
// Each pass works on a range of output rows, so the caller can run ranges side by side; the integer
// arithmetic is exact, so every way of running them gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace ximaresample {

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
void horizontalPass(const uint8_t *const *src, uint32_t srcWidth, uint8_t *const *dst, const AxisWeights &w,
                    uint32_t firstRow, uint32_t lastRow);

// Output rows [firstRow, lastRow) of rowBytes bytes each, every byte filtered down its column from the
// srcRows rows of src.
void verticalPass(const uint8_t *const *src, uint32_t srcRows, uint8_t *const *dst, uint32_t rowBytes,
                  const AxisWeights &w, uint32_t firstRow, uint32_t lastRow);

} // namespace ximaresample
