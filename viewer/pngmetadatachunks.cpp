/*
 * Walks the chunks after the signature, copying the listed kinds whole and stepping over the
 * others by their length. The size of out doubles as the running total for the byte limit. The
 * walk stops after IEND, at a chunk that overruns the data, or when under eight bytes remain.
 */
#include "viewer/pngmetadatachunks.h"

#include <cstring>

std::vector<uint8_t> PngMetadataChunks(const uint8_t *data, size_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return {};
    // The chunks Exiv2 reads; it passes over every other kind by its length.
    static const char *const kRead[] = {"IHDR", "tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "IEND"};
    std::vector<uint8_t> out(data, data + sizeof kSignature);
    size_t pos = sizeof kSignature;
    while (pos + 8 <= size) {
        const uint64_t length = uint64_t(data[pos]) << 24 | uint64_t(data[pos + 1]) << 16 | uint64_t(data[pos + 2]) << 8 | data[pos + 3];
        const uint8_t *type = data + pos + 4;
        // Summed in 64 bits, so even a length of 0xFFFFFFFF cannot wrap.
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
        // IEND is copied even past the limits; after a chunk that does not fit, a smaller one
        // still may.
        if (wanted && (fits || end))
            out.insert(out.end(), data + pos, data + pos + size_t(total));
        pos += size_t(total);
        if (end)
            break;
    }
    return out;
}
