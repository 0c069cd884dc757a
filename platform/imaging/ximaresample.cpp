#include "platform/imaging/ximaresample_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define XIMA_AVX2 1
#endif

namespace ximaresample {

namespace {

double cubic(double x)
{
    // Catmull-Rom (a = -0.5): sharp without ringing much, the usual bicubic.
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0)
        return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0)
        return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
    return 0.0;
}

inline uint8_t clampRound(int32_t acc)
{
    acc = (acc + (1 << (kWeightBits - 1))) >> kWeightBits;
    return uint8_t(acc < 0 ? 0 : acc > 255 ? 255 : acc);
}

// One output pixel of the horizontal pass, tap by tap.
inline void horizontalPixel(const uint8_t *src, uint8_t *dst, const AxisWeights &w, uint32_t x)
{
    const int16_t *k = &w.weights[size_t(x) * size_t(w.stride)];
    const uint8_t *p = src + size_t(w.first[x]) * 3;
    int32_t b = 0, g = 0, r = 0;
    const int n = w.count[x];
    for (int t = 0; t < n; ++t, p += 3) {
        b += k[t] * p[0];
        g += k[t] * p[1];
        r += k[t] * p[2];
    }
    dst[size_t(x) * 3] = clampRound(b);
    dst[size_t(x) * 3 + 1] = clampRound(g);
    dst[size_t(x) * 3 + 2] = clampRound(r);
}

// Bytes [from, to) of one output row of the vertical pass, byte by byte.
inline void verticalBytes(const uint8_t *const *rows, int n, const int16_t *k, uint32_t from, uint32_t to,
                          uint8_t *dst)
{
    for (uint32_t i = from; i < to; ++i) {
        int32_t acc = 0;
        for (int t = 0; t < n; ++t)
            acc += k[t] * rows[t][i];
        dst[i] = clampRound(acc);
    }
}

// Source rows of output row y that the weights reach, clipped to the picture.
inline int verticalRows(const Rows &src, uint32_t srcRows, const AxisWeights &w, uint32_t y, const uint8_t **rows)
{
    const uint32_t first = uint32_t(w.first[y]);
    const int n = int(std::min<int64_t>(w.count[y], int64_t(srcRows) - first));
    for (int t = 0; t < n; ++t)
        rows[t] = src[first + uint32_t(t)];
    return std::max(n, 0);
}

#ifdef XIMA_AVX2

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// Four pixels from p, as the horizontal pass multiplies them (see below).
__attribute__((target("avx2"))) inline __m256i fourTaps(const uint8_t *p, __m256i shuffle)
{
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
                               shuffle);
}

// Four taps at a time: both halves of the register hold the same 16 source bytes; the shuffle puts
// taps 0 and 1 in the low half and taps 2 and 3 in the high half, each channel's two samples side by
// side as 16-bit values, so one multiply-add gives every channel the sum of two taps.
__attribute__((target("avx2"))) void horizontalAvx2(const Rows &src, uint32_t srcWidth, const Rows &dst,
                                                    const AxisWeights &w, uint32_t firstRow, uint32_t lastRow)
{
    const uint32_t dw = uint32_t(w.first.size());
    const size_t rowEnd = size_t(srcWidth) * 3;
    const __m256i shuffle = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                             6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
    const int groups = w.groups;
    const __m256i round = _mm256_set1_epi32(1 << (kWeightBits - 1));
    // Two rows at a time share each weight load, and their sums are finished together.
    for (uint32_t y = firstRow; y < lastRow; y += 2) {
        const bool pair = y + 1 < lastRow;
        const uint8_t *sa = src[y];
        const uint8_t *sb = pair ? src[y + 1] : sa;
        uint8_t *da = dst[y];
        uint8_t *db = pair ? dst[y + 1] : nullptr;
        for (uint32_t x = 0; x < dw; ++x) {
            const size_t start = size_t(w.first[x]) * 3;
            // Each step reads 16 bytes; near the row's end that would run past it.
            if (start + size_t(groups) * 12 + 4 > rowEnd) {
                horizontalPixel(sa, da, w, x);
                if (pair)
                    horizontalPixel(sb, db, w, x);
                continue;
            }
            const auto *k = reinterpret_cast<const __m256i *>(&w.spread[size_t(x) * size_t(w.stride / 4) * 8]);
            __m256i accA = _mm256_setzero_si256(), accB = _mm256_setzero_si256();
            for (int q = 0; q < groups; ++q) {
                const __m256i wt = _mm256_loadu_si256(k + q);
                accA = _mm256_add_epi32(accA, _mm256_madd_epi16(fourTaps(sa + start + size_t(q) * 12, shuffle), wt));
                accB = _mm256_add_epi32(accB, _mm256_madd_epi16(fourTaps(sb + start + size_t(q) * 12, shuffle), wt));
            }
            // Low halves beside high halves: one add gives row a's sums in the low half, row b's in
            // the high one.
            __m256i sum = _mm256_add_epi32(_mm256_permute2x128_si256(accA, accB, 0x20),
                                           _mm256_permute2x128_si256(accA, accB, 0x31));
            sum = _mm256_srai_epi32(_mm256_add_epi32(sum, round), kWeightBits);
            sum = _mm256_packus_epi16(_mm256_packs_epi32(sum, sum), sum);
            const uint32_t a = uint32_t(_mm256_cvtsi256_si32(sum));
            std::memcpy(da + size_t(x) * 3, &a, 3);
            if (pair) {
                const uint32_t b = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(sum, 1)));
                std::memcpy(db + size_t(x) * 3, &b, 3);
            }
        }
    }
}

// Thirty-two bytes of a row at a time, two source rows a step: their bytes interleaved as 16-bit
// values, so one multiply-add weighs both rows.
__attribute__((target("avx2"))) void verticalAvx2(const Rows &src, uint32_t srcRows, const Rows &dst,
                                                  uint32_t rowBytes, const AxisWeights &w, uint32_t firstRow,
                                                  uint32_t lastRow)
{
    std::vector<const uint8_t *> rows(size_t(w.stride));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kWeightBits - 1));
    for (uint32_t y = firstRow; y < lastRow; ++y) {
        const int n = verticalRows(src, srcRows, w, y, rows.data());
        const int16_t *k = &w.weights[size_t(y) * size_t(w.stride)];
        uint8_t *d = dst[y];
        uint32_t i = 0;
        for (; i + 32 <= rowBytes; i += 32) {
            __m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
            for (int t = 0; t < n; t += 2) {
                const bool pair = t + 1 < n;
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + i));
                const __m256i b = pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t + 1] + i)) : zero;
                const __m256i wt = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(k[t])) |
                                                             uint32_t(uint16_t(pair ? k[t + 1] : 0)) << 16));
                const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
                acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wt));
                acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wt));
                acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wt));
                acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wt));
            }
            acc0 = _mm256_srai_epi32(_mm256_add_epi32(acc0, round), kWeightBits);
            acc1 = _mm256_srai_epi32(_mm256_add_epi32(acc1, round), kWeightBits);
            acc2 = _mm256_srai_epi32(_mm256_add_epi32(acc2, round), kWeightBits);
            acc3 = _mm256_srai_epi32(_mm256_add_epi32(acc3, round), kWeightBits);
            // The packs work within each half, in the same order as the unpacks, so bytes come out in place.
            const __m256i out = _mm256_packus_epi16(_mm256_packs_epi32(acc0, acc1), _mm256_packs_epi32(acc2, acc3));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), out);
        }
        verticalBytes(rows.data(), n, k, i, rowBytes, d);
    }
}

#endif

} // namespace

AxisWeights makeWeights(uint32_t srcSize, uint32_t dstSize)
{
    AxisWeights w;
    const double scale = double(srcSize) / double(dstSize);
    // When shrinking, the kernel is stretched over the source so that every source pixel counts;
    // plain 4-tap interpolation would skip pixels and alias.
    const double filterScale = std::max(scale, 1.0);
    const double support = 2.0 * filterScale;
    const int taps = int(std::ceil(support)) * 2 + 1;
    // Rounded up to whole groups of four for the vector passes; the extra weights stay zero.
    w.stride = (taps + 3) & ~3;
    w.first.resize(dstSize);
    w.count.resize(dstSize);
    w.weights.assign(size_t(dstSize) * size_t(w.stride), 0);
    std::vector<double> tmp(static_cast<size_t>(taps));
    std::vector<int32_t> fixed(static_cast<size_t>(taps));
    for (uint32_t i = 0; i < dstSize; ++i) {
        const double center = (i + 0.5) * scale;
        int lo = int(std::floor(center - support));
        int hi = int(std::ceil(center + support));
        lo = std::max(lo, 0);
        hi = std::min(hi, int(srcSize));
        hi = std::min(hi, lo + taps);
        double sum = 0;
        for (int k = lo; k < hi; ++k) {
            tmp[size_t(k - lo)] = cubic((k + 0.5 - center) / filterScale);
            sum += tmp[size_t(k - lo)];
        }
        w.first[i] = lo;
        w.count[i] = hi - lo;
        int32_t isum = 0;
        int peak = 0;
        for (int k = 0; k < hi - lo; ++k) {
            fixed[size_t(k)] = int32_t(std::lround(tmp[size_t(k)] / sum * (1 << kWeightBits)));
            isum += fixed[size_t(k)];
            if (fixed[size_t(k)] > fixed[size_t(peak)])
                peak = k;
        }
        // Rounding leftovers go to the heaviest tap, so flat areas stay exactly flat.
        fixed[size_t(peak)] += (1 << kWeightBits) - isum;
        int16_t *dst = &w.weights[size_t(i) * size_t(w.stride)];
        for (int k = 0; k < hi - lo; ++k)
            dst[k] = int16_t(fixed[size_t(k)]);
        w.groups = std::max(w.groups, (hi - lo + 3) / 4);
    }
    // Every group of four weights spread out for the horizontal vector pass: the first pair over the
    // low half of a register, the second over the high half, in the order its shuffle leaves the
    // samples.
    w.spread.resize(w.weights.size() * 2);
    for (size_t g = 0; g < w.spread.size() / 8; ++g) {
        int32_t pairs[2];
        std::memcpy(pairs, &w.weights[g * 4], sizeof pairs);
        std::fill_n(&w.spread[g * 8], 4, pairs[0]);
        std::fill_n(&w.spread[g * 8 + 4], 4, pairs[1]);
    }
    return w;
}

void horizontalPass(const Rows &src, uint32_t srcWidth, const Rows &dst, const AxisWeights &w, uint32_t firstRow,
                    uint32_t lastRow)
{
#ifdef XIMA_AVX2
    if (hasAvx2()) {
        horizontalAvx2(src, srcWidth, dst, w, firstRow, lastRow);
        return;
    }
#endif
    (void)srcWidth;
    const uint32_t dw = uint32_t(w.first.size());
    for (uint32_t y = firstRow; y < lastRow; ++y)
        for (uint32_t x = 0; x < dw; ++x)
            horizontalPixel(src[y], dst[y], w, x);
}

void verticalPass(const Rows &src, uint32_t srcRows, const Rows &dst, uint32_t rowBytes, const AxisWeights &w,
                  uint32_t firstRow, uint32_t lastRow)
{
#ifdef XIMA_AVX2
    if (hasAvx2()) {
        verticalAvx2(src, srcRows, dst, rowBytes, w, firstRow, lastRow);
        return;
    }
#endif
    std::vector<const uint8_t *> rows(size_t(w.stride));
    for (uint32_t y = firstRow; y < lastRow; ++y) {
        const int n = verticalRows(src, srcRows, w, y, rows.data());
        verticalBytes(rows.data(), n, &w.weights[size_t(y) * size_t(w.stride)], 0, rowBytes, dst[y]);
    }
}

namespace {

template <uint16_t Bpp>
void horizontalIndexed(const IndexedRows &src, const Rows &dst, const AxisWeights &w, uint32_t firstRow,
                       uint32_t lastRow)
{
    const uint32_t dw = uint32_t(w.first.size());
    for (uint32_t y = firstRow; y < lastRow; ++y) {
        const uint8_t *row = src.rows[y];
        uint8_t *out = dst[y];
        for (uint32_t x = 0; x < dw; ++x) {
            const int16_t *k = &w.weights[size_t(x) * size_t(w.stride)];
            const uint32_t first = uint32_t(w.first[x]);
            int32_t b = 0, g = 0, r = 0;
            for (int t = 0; t < w.count[x]; ++t) {
                const RGBQUAD &c = src.palette[paletteIndex(row, first + uint32_t(t), Bpp)];
                b += k[t] * c.rgbBlue;
                g += k[t] * c.rgbGreen;
                r += k[t] * c.rgbRed;
            }
            out[size_t(x) * 3] = clampRound(b);
            out[size_t(x) * 3 + 1] = clampRound(g);
            out[size_t(x) * 3 + 2] = clampRound(r);
        }
    }
}

// Columns a stretch at a time, so that the sums of a stretch stay in the processor's cache while
// each of the taps' rows adds to them.
constexpr uint32_t kIndexedStretch = 2048;

template <uint16_t Bpp>
void verticalIndexed(const IndexedRows &src, uint32_t srcRows, uint32_t width, const Rows &dst, const AxisWeights &w,
                     uint32_t firstRow, uint32_t lastRow)
{
    std::vector<const uint8_t *> rows(size_t(w.stride));
    std::vector<int32_t> sums(size_t(kIndexedStretch) * 3);
    const Rows indexes = src.rows;
    for (uint32_t y = firstRow; y < lastRow; ++y) {
        const int n = verticalRows(indexes, srcRows, w, y, rows.data());
        const int16_t *k = &w.weights[size_t(y) * size_t(w.stride)];
        uint8_t *out = dst[y];
        for (uint32_t from = 0; from < width; from += kIndexedStretch) {
            const uint32_t to = std::min(width, from + kIndexedStretch);
            std::fill(sums.begin(), sums.end(), 0);
            for (int t = 0; t < n; ++t) {
                int32_t *s = sums.data();
                for (uint32_t x = from; x < to; ++x, s += 3) {
                    const RGBQUAD &c = src.palette[paletteIndex(rows[size_t(t)], x, Bpp)];
                    s[0] += k[t] * c.rgbBlue;
                    s[1] += k[t] * c.rgbGreen;
                    s[2] += k[t] * c.rgbRed;
                }
            }
            for (uint32_t i = 0; i < (to - from) * 3; ++i)
                out[size_t(from) * 3 + i] = clampRound(sums[i]);
        }
    }
}

} // namespace

void horizontalPass(const IndexedRows &src, const Rows &dst, const AxisWeights &w, uint32_t firstRow, uint32_t lastRow)
{
    switch (src.bpp) {
    case 8: horizontalIndexed<8>(src, dst, w, firstRow, lastRow); break;
    case 4: horizontalIndexed<4>(src, dst, w, firstRow, lastRow); break;
    default: horizontalIndexed<1>(src, dst, w, firstRow, lastRow); break;
    }
}

void verticalPass(const IndexedRows &src, uint32_t srcRows, uint32_t width, const Rows &dst, const AxisWeights &w,
                  uint32_t firstRow, uint32_t lastRow)
{
    switch (src.bpp) {
    case 8: verticalIndexed<8>(src, srcRows, width, dst, w, firstRow, lastRow); break;
    case 4: verticalIndexed<4>(src, srcRows, width, dst, w, firstRow, lastRow); break;
    default: verticalIndexed<1>(src, srcRows, width, dst, w, firstRow, lastRow); break;
    }
}

} // namespace ximaresample
