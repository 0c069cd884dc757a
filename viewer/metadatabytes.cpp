#include "viewer/metadatabytes.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<uint8_t> pngChunks(const uint8_t *data, size_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The chunks Exiv2 reads; it passes over every other kind by its length.
    static const char *const kRead[] = {"IHDR", "tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "IEND"};
    std::vector<uint8_t> out(data, data + sizeof kSignature);
    size_t pos = sizeof kSignature;
    while (pos + 8 <= size) {
        const uint64_t length = uint64_t(data[pos]) << 24 | uint64_t(data[pos + 1]) << 16 | uint64_t(data[pos + 2]) << 8 | data[pos + 3];
        const uint8_t *type = data + pos + 4;
        const uint64_t total = 12 + length;  // length, type, data, CRC
        if (total > size - pos) {
            out.insert(out.end(), data + pos, data + pos + 8);
            break;
        }
        const bool end = std::memcmp(type, "IEND", 4) == 0;
        bool wanted = false;
        for (const char *kind : kRead)
            wanted = wanted || std::memcmp(type, kind, 4) == 0;
        const bool fits = length <= kMaxMetadataChunk && out.size() + total <= kMaxMetadataBytes;
        if (wanted && (fits || end))
            out.insert(out.end(), data + pos, data + pos + size_t(total));
        pos += size_t(total);
        if (end)
            break;
    }
    return out;
}

// Exiv2 reads a JPEG's segments up to the first scan (or the end marker): the copy ends with an end
// marker there, or where the segments stop being segments or pass the limit.
std::vector<uint8_t> jpegSegments(const uint8_t *data, size_t size)
{
    size_t pos = 2;
    bool cut = false;  // the rest of the file is the start of a segment
    while (pos < size && data[pos] == 0xFF) {
        size_t at = pos + 1;
        while (at < size && data[at] == 0xFF)  // fill bytes
            ++at;
        if (at >= size) {
            cut = true;
            break;
        }
        const uint8_t marker = data[at];
        if (marker == 0xDA || marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            pos = at + 1;
            continue;
        }
        const size_t end = at + 3 > size ? size + 1 : at + 1 + (size_t(data[at + 1]) << 8 | data[at + 2]);
        if (end > size) {
            cut = true;
            break;
        }
        if (end > kMaxMetadataBytes)
            break;
        pos = end;
    }
    // A segment cut short stays as it is (it is less than 64 KiB), for Exiv2 to find it cut too.
    std::vector<uint8_t> out(data, data + (cut ? size : pos));
    if (!cut) {
        out.push_back(0xFF);
        out.push_back(0xD9);
    }
    return out;
}

} // namespace

std::vector<uint8_t> MetadataBytes(const uint8_t *data, size_t size)
{
    if (!data)
        return {};
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return pngChunks(data, size);
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8)
        return jpegSegments(data, size);
    return {};
}
