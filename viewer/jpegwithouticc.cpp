/*
 * Copies a JPEG segment by segment, dropping the APP2 segments that start with the ICC identifier.
 * Each pass appends or skips one segment, then moves pos past it. Every break leaves pos at the
 * first byte not yet handled, so the final copy resumes there without loss or repeat.
 */
#include "viewer/jpegwithouticc.h"

#include <cstring>

std::vector<uint8_t> JpegWithoutIccChunks(const uint8_t *data, size_t size)
{
    static const uint8_t kIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return {};
    std::vector<uint8_t> out(data, data + 2);
    out.reserve(size);
    size_t pos = 2;
    bool removed = false;
    // Marker segments up to the first scan; from there on (or wherever the structure breaks) the
    // rest is copied as it is.
    while (pos + 4 <= size && data[pos] == 0xFF) {
        size_t at = pos + 1;
        while (at < size && data[at] == 0xFF)  // fill bytes
            ++at;
        if (at + 2 >= size)
            break;
        const uint8_t marker = data[at];
        if (marker == 0xDA || marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            out.insert(out.end(), data + pos, data + at + 1);
            pos = at + 1;
            continue;
        }
        const size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
        // The length counts its own two bytes but not the marker: with at = 3 and length 16, end
        // is 20.
        const size_t end = at + 1 + length;
        if (length < 2 || end > size)
            break;
        // The length test comes first, so that memcmp stays inside the segment.
        const bool icc = marker == 0xE2 && length - 2 >= sizeof kIccIdentifier
                      && std::memcmp(data + at + 3, kIccIdentifier, sizeof kIccIdentifier) == 0;
        if (icc)
            removed = true;
        else
            out.insert(out.end(), data + pos, data + end);
        pos = end;
    }
    if (!removed)
        return {};
    out.insert(out.end(), data + pos, data + size);
    return out;
}
