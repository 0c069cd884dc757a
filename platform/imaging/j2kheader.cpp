#include "platform/imaging/j2kheader_p.h"

#include "platform/imaging/ximabytes_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using ximabytes::be16;
using ximabytes::be32;

// OpenJPEG's records, measured from above: a tile's coding parameters, each component's within it,
// and a code-block with its share of the precincts and their tag trees.
constexpr double kTileBytes = 8192;
constexpr double kTileComponentBytes = 1536;
constexpr double kBlockBytes = 512;

// The main header's SOC and SIZ, then markers of a two-byte length until the first tile-part; each
// tile-part's header from its SOT to its SOD, the tile-parts found one after the other by their
// lengths.
constexpr uint16_t kSoc = 0xFF4F, kSiz = 0xFF51, kCod = 0xFF52, kCoc = 0xFF53, kSot = 0xFF90, kSod = 0xFF93;

// The coding style of a COD's or COC's SPcod part: decomposition levels, code-block size and, when
// the style says so, a precinct size for each resolution.
bool readCodingStyle(const uint8_t *p, size_t n, bool precincts, J2kHeader &h)
{
    if (n < 5)
        return false;
    const int levels = p[0];
    if (levels > 32)
        return false;
    int widthLog = (p[1] & 0x0F) + 2, heightLog = (p[2] & 0x0F) + 2;
    if (precincts) {
        if (n < 5 + size_t(levels) + 1)
            return false;
        // A code-block never spans two precincts; beyond the lowest resolution a precinct's code-blocks
        // are half its side.
        for (int r = 0; r <= levels; ++r) {
            const int below = r > 0 ? 1 : 0;
            widthLog = std::min(widthLog, std::max(0, (p[5 + r] & 0x0F) - below));
            heightLog = std::min(heightLog, std::max(0, (p[5 + r] >> 4) - below));
        }
    }
    h.levels = std::max(h.levels, levels);
    h.blockWidthLog = std::min(h.blockWidthLog, widthLog);
    h.blockHeightLog = std::min(h.blockHeightLog, heightLog);
    return true;
}

bool readSiz(const uint8_t *p, size_t n, J2kHeader &h)
{
    if (n < 38)
        return false;
    const uint32_t x1 = be32(p + 2), y1 = be32(p + 6), x0 = be32(p + 10), y0 = be32(p + 14);
    const uint32_t tw = be32(p + 18), th = be32(p + 22), tx0 = be32(p + 26), ty0 = be32(p + 30);
    const uint32_t count = be16(p + 34);
    if (x1 <= x0 || y1 <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0 || count == 0 || count > 16384
        || n < 36 + size_t(count) * 3)
        return false;
    h.width = x1 - x0;
    h.height = y1 - y0;
    h.tileWidth = tw;
    h.tileHeight = th;
    const uint64_t across = (uint64_t(x1 - tx0) + tw - 1) / tw, down = (uint64_t(y1 - ty0) + th - 1) / th;
    h.tiles = across * down;
    if (h.tiles > 65535)
        return false;  // more than a tile-part can number
    h.components.resize(count);
    for (uint32_t c = 0; c < count; ++c) {
        const uint8_t *s = p + 36 + size_t(c) * 3;
        if (s[1] == 0 || s[2] == 0)
            return false;
        h.components[c] = J2kHeader::Component{s[1], s[2]};
    }
    return true;
}

// A COD or COC marker's body, the size of a component index depending on how many there are.
bool readCoding(uint16_t marker, const uint8_t *p, size_t n, J2kHeader &h)
{
    if (h.components.empty())
        return false;  // SIZ comes first
    if (marker == kCod) {
        if (n < 5)
            return false;
        h.componentTransform = h.componentTransform || p[4] != 0;
        return readCodingStyle(p + 5, n - 5, (p[0] & 1) != 0, h);
    }
    const size_t index = h.components.size() < 257 ? 1 : 2;
    return n >= index + 1 && readCodingStyle(p + index + 1, n - index - 1, (p[index] & 1) != 0, h);
}

enum class Markers { Ended, Cut, Bad };

// The markers from pos on, up to the one that ends the header (SOT for the main header, SOD for a
// tile-part's), where pos is left; Cut when the data end first.
Markers readMarkers(const uint8_t *p, size_t n, size_t &pos, uint16_t end, J2kHeader &h)
{
    while (pos + 2 <= n) {
        const uint16_t marker = be16(p + pos);
        if (marker == end)
            return Markers::Ended;
        if (pos + 4 > n)
            return Markers::Cut;
        const size_t length = be16(p + pos + 2);
        if (length < 2)
            return Markers::Bad;
        if (pos + 2 + length > n)
            return Markers::Cut;
        const uint8_t *body = p + pos + 4;
        const size_t bodyLength = length - 2;
        if (marker == kSiz && !readSiz(body, bodyLength, h))
            return Markers::Bad;
        if ((marker == kCod || marker == kCoc) && !readCoding(marker, body, bodyLength, h))
            return Markers::Bad;
        pos += 2 + length;
    }
    return Markers::Cut;
}

bool readCodestream(const uint8_t *p, size_t n, J2kHeader &h)
{
    if (n < 4 || be16(p) != kSoc || be16(p + 2) != kSiz)
        return false;
    h.codestreamBytes = n;
    size_t pos = 2;
    if (readMarkers(p, n, pos, kSot, h) != Markers::Ended || h.components.empty())
        return false;
    // Tile-parts may set a coding style of their own; the walk ends where the file does.
    while (pos + 12 <= n && be16(p + pos) == kSot) {
        const size_t start = pos;
        const uint32_t length = be32(p + pos + 6);
        pos += 2 + be16(p + pos + 2);
        const Markers m = readMarkers(p, n, pos, kSod, h);
        if (m != Markers::Ended)
            return m == Markers::Cut;
        if (length == 0 || length > n - start)
            break;  // the last tile-part runs to the end
        pos = start + length;
    }
    return true;
}

} // namespace

bool J2kHeader::Read(const uint8_t *data, size_t size, bool jp2)
{
    *this = J2kHeader();
    if (!jp2)
        return readCodestream(data, size, *this);
    // The boxes of the file: the header box is read whole, the code stream box holds the rest.
    size_t pos = 0;
    while (pos + 8 <= size) {
        uint64_t length = be32(data + pos);
        size_t header = 8;
        if (length == 1) {
            if (pos + 16 > size)
                return false;
            length = uint64_t(be32(data + pos + 8)) << 32 | be32(data + pos + 12);
            header = 16;
        } else if (length == 0) {
            length = size - pos;
        }
        if (length < header || length > size - pos)
            length = size - pos;  // a box cut short: the file ends inside it
        if (std::memcmp(data + pos + 4, "jp2h", 4) == 0)
            headerBoxBytes += length;
        if (std::memcmp(data + pos + 4, "jp2c", 4) == 0)
            return readCodestream(data + pos + header, size_t(length) - header, *this);
        pos += size_t(length);
    }
    return false;
}

uint64_t J2kHeader::SampleBytes(uint32_t decoded) const
{
    uint64_t bytes = 0;
    for (size_t i = 0; i < components.size() && i < decoded; ++i) {
        const Component &c = components[i];
        bytes += ((uint64_t(width) + c.dx - 1) / c.dx) * ((uint64_t(height) + c.dy - 1) / c.dy) * 4;
    }
    return bytes;
}

uint64_t J2kHeader::BookkeepingBytes() const
{
    // Each tile-component's resolutions: the lowest is one band of the tile's size divided by 2 for
    // every level, each higher one three bands of half the size of the next; each band a grid of
    // code-blocks, with one more across and down where the grid is not aligned with the band.
    const double blockWidth = std::ldexp(1.0, blockWidthLog), blockHeight = std::ldexp(1.0, blockHeightLog);
    double blocks = 0;
    for (const Component &c : components) {
        const double tw = std::ceil(double(std::min(tileWidth, width)) / c.dx);
        const double th = std::ceil(double(std::min(tileHeight, height)) / c.dy);
        for (int r = 0; r <= levels; ++r) {
            const int shift = r == 0 ? levels : levels - r + 1;
            const double bw = std::ceil(std::ldexp(tw, -shift)), bh = std::ceil(std::ldexp(th, -shift));
            blocks += (r == 0 ? 1 : 3) * (std::ceil(bw / blockWidth) + 1) * (std::ceil(bh / blockHeight) + 1);
        }
    }
    const double bytes = double(tiles) * (kTileBytes + kTileComponentBytes * double(components.size()) + blocks * kBlockBytes);
    return bytes < 0x1p62 ? uint64_t(bytes) : uint64_t(1) << 62;
}
