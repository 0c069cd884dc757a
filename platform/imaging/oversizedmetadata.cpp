#include "platform/imaging/oversizedmetadata.h"

#include "platform/imaging/cximage.h"
#include "platform/imaging/ximabytes_p.h"
#include "platform/mappedfile.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

namespace {

uint64_t typeSize(uint16_t type)
{
    switch (type) {
    case 3: case 8: return 2;                    // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // rationals, DOUBLE, LONG8, SLONG8, IFD8
    default: return 1;                           // BYTE, ASCII, SBYTE, UNDEFINED and unknown kinds
    }
}

bool isPixelLocation(uint16_t tag)
{
    return tag == 273 || tag == 279 || tag == 324 || tag == 325;  // strip and tile offsets and byte counts
}

bool isJpegLocation(uint16_t tag)
{
    return tag == 513 || tag == 514;  // an old-style JPEG stream's offset and length
}

bool pointsToDirectory(uint16_t tag)
{
    return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;  // sub-IFDs, EXIF, GPS, interoperability
}

// The byte order of a TIFF header, and whether it is a BigTIFF; false for any other start.
bool tiffHeader(const uint8_t *data, size_t size, bool &le, bool &big)
{
    if (!data || size < 16)
        return false;
    le = data[0] == 'I' && data[1] == 'I';
    if (!le && !(data[0] == 'M' && data[1] == 'M'))
        return false;
    const uint16_t magic = ximabytes::u16(data + 2, le);
    // 42 TIFF, 43 BigTIFF; the raw files of some cameras put a magic of their own in TIFF's place.
    big = magic == 43;
    if (magic != 42 && !big && magic != 0x4F52 && magic != 0x5352 && magic != 0x0055)
        return false;
    return !big || ximabytes::u16(data + 4, le) == 8;
}

const uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

bool isJp2(const uint8_t *data, size_t size)
{
    return data && size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0;
}

std::vector<MetadataPatch> tiffTags(const uint8_t *data, size_t size, LaterPixels later)
{
    std::vector<MetadataPatch> patches;
    bool le = false, big = false;
    if (!tiffHeader(data, size, le, big))
        return patches;
    const auto u64 = [&](size_t at) {
        return le ? uint64_t(ximabytes::le32(data + at)) | uint64_t(ximabytes::le32(data + at + 4)) << 32
                  : uint64_t(ximabytes::be32(data + at)) << 32 | ximabytes::be32(data + at + 4);
    };
    const auto offsetAt = [&](size_t at) { return big ? u64(at) : uint64_t(ximabytes::u32(data + at, le)); };
    const size_t countBytes = big ? 8 : 4, entryBytes = big ? 20 : 12;
    // The sum of an entry's values (byte counts, a JPEG stream's length), UINT64_MAX when they lie
    // outside the file.
    const auto valueSum = [&](size_t e, uint16_t type, uint64_t count) {
        const uint64_t each = typeSize(type);
        if (type != 3 && type != 4 && type != 16)
            return uint64_t(0);
        const size_t valueField = e + 4 + countBytes;
        const uint64_t at = count * each <= countBytes ? valueField : offsetAt(valueField);
        if (at > size || (size - at) / each < count)
            return UINT64_MAX;
        uint64_t sum = 0;
        for (uint64_t k = 0; k < count; ++k) {
            const size_t v = size_t(at + k * each);
            const uint64_t value = each == 2 ? ximabytes::u16(data + v, le) : each == 4 ? ximabytes::u32(data + v, le) : u64(v);
            sum = value > UINT64_MAX - sum ? UINT64_MAX : sum + value;
        }
        return sum;
    };

    std::deque<uint64_t> pending{offsetAt(big ? 8 : 4)};
    std::set<uint64_t> seen;
    uint64_t total = 0;
    bool firstPage = true;  // the directory the header points to comes out first
    while (!pending.empty() && seen.size() < 256) {
        const uint64_t ifd = pending.front();
        pending.pop_front();
        const bool laterPage = !firstPage;
        firstPage = false;
        const size_t countField = big ? 8 : 2;
        if (ifd < 8 || ifd > size || size - ifd < countField || !seen.insert(ifd).second)
            continue;
        const uint64_t entries = big ? u64(size_t(ifd)) : ximabytes::u16(data + ifd, le);
        const size_t first = size_t(ifd) + countField;
        if (entries > (size - first) / entryBytes)
            continue;
        // A raw file's later directory hides its strips or tiles, and its JPEG stream, by what
        // they claim together.
        bool stripsHidden = later == LaterPixels::Hidden && laterPage;
        bool jpegHidden = stripsHidden;
        if (later == LaterPixels::Oversized && laterPage) {
            uint64_t strips = 0, jpeg = 0;
            for (uint64_t i = 0; i < entries; ++i) {
                const size_t e = first + size_t(i) * entryBytes;
                const uint16_t tag = ximabytes::u16(data + e, le), type = ximabytes::u16(data + e + 2, le);
                const uint64_t count = big ? u64(e + 4) : ximabytes::u32(data + e + 4, le);
                if (tag == 279 || tag == 325)
                    strips = std::max(strips, valueSum(e, type, count));
                else if (tag == 514)
                    jpeg = valueSum(e, type, std::min<uint64_t>(count, 1));
            }
            stripsHidden = strips > kMaxTagBytes;
            jpegHidden = jpeg > CxImage::GetMaxMemory();
        }
        for (uint64_t i = 0; i < entries; ++i) {
            const size_t e = first + size_t(i) * entryBytes;
            const uint16_t tag = ximabytes::u16(data + e, le), type = ximabytes::u16(data + e + 2, le);
            const uint64_t count = big ? u64(e + 4) : ximabytes::u32(data + e + 4, le);
            const size_t valueField = e + 4 + countBytes;
            const uint64_t bytes = count > (uint64_t(1) << 56) ? UINT64_MAX : count * typeSize(type);
            if (pointsToDirectory(tag) && (type == 4 || type == 13 || type == 16 || type == 18) && count > 0) {
                const uint64_t each = typeSize(type);
                const bool inline_ = bytes <= countBytes;
                const uint64_t at = inline_ ? valueField : offsetAt(valueField);
                for (uint64_t k = 0; k < count && k < 64 && at <= size && (size - at) / each > k; ++k)
                    pending.push_back(each == 8 ? u64(size_t(at + k * each)) : ximabytes::u32(data + at + k * each, le));
            }
            if (((stripsHidden && isPixelLocation(tag)) || (jpegHidden && isJpegLocation(tag))) && count > 0) {
                patches.push_back({e + 4, countBytes, {}});
                continue;
            }
            if (isPixelLocation(tag) || bytes <= countBytes)
                continue;  // the locations of the pixels, or a value held in the entry itself
            if (bytes > kMaxTagBytes || total + bytes > kMaxTagTotal)
                patches.push_back({e + 4, countBytes, {}});  // a count of 0
            else
                total += bytes;
        }
        // The next directory of the chain.
        const size_t next = first + size_t(entries) * entryBytes;
        if (next <= size && size - next >= countBytes)
            pending.push_back(offsetAt(next));
    }
    return patches;
}

// The boxes of a JP2 file, one after the other from the start.
std::vector<MetadataPatch> jp2Boxes(const uint8_t *data, size_t size)
{
    std::vector<MetadataPatch> patches;
    size_t pos = 0;
    while (pos + 8 <= size) {
        uint64_t length = ximabytes::be32(data + pos);
        if (length == 1 && pos + 16 <= size)
            length = uint64_t(ximabytes::be32(data + pos + 8)) << 32 | ximabytes::be32(data + pos + 12);
        else if (length == 0)
            length = size - pos;
        if (length < 8 || length > size - pos)
            break;
        if (length > kMaxTagBytes && std::memcmp(data + pos + 4, "jp2c", 4) != 0)
            patches.push_back({pos + 4, 4, {'f', 'r', 'e', 'e'}});
        pos += size_t(length);
    }
    return patches;
}

// A camera's RAF file: a header naming, in big-endian words from byte 84, where its JPEG preview
// (which carries the EXIF) lies and how long it is, then where its sensor data's header and its
// sensor data lie. Exiv2 copies the preview, and the sensor data too when that is laid out as a TIFF.
const uint8_t kRafMagic[16] = {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 'C', 'C', 'D', '-', 'R', 'A', 'W', ' '};
const size_t kRafJpeg = 84, kRafSensorData = 100, kRafHeader = 108;

bool isRaf(const uint8_t *data, size_t size)
{
    return data && size >= kRafHeader && std::memcmp(data, kRafMagic, sizeof kRafMagic) == 0;
}

// Whether the preview the header names lies inside the file and is small enough for its metadata
// to be read: Exiv2 then reads nothing else of the file larger than kMaxTagBytes.
bool rafJpegReadable(const uint8_t *data, size_t size)
{
    const uint64_t offset = ximabytes::be32(data + kRafJpeg), length = ximabytes::be32(data + kRafJpeg + 4);
    return length <= kMaxTagTotal && offset <= size && length <= size - offset;
}

// The sensor data is the pixels of a raw file: hidden from Exiv2 (as an empty location, which it
// passes over) when it is larger than any metadata, for the raw decoder to have back.
std::vector<MetadataPatch> rafSensorData(const uint8_t *data, LaterPixels later)
{
    if (later == LaterPixels::Read || ximabytes::be32(data + kRafSensorData + 4) <= kMaxTagBytes)
        return {};
    return {{kRafSensorData, 8, {}}};
}

} // namespace

std::vector<MetadataPatch> OversizedMetadata(const uint8_t *data, size_t size, LaterPixels later)
{
    if (isJp2(data, size))
        return jp2Boxes(data, size);
    if (isRaf(data, size))
        return rafSensorData(data, later);
    return tiffTags(data, size, later);
}

bool HasTagLayout(const uint8_t *data, size_t size)
{
    bool le = false, big = false;
    return isJp2(data, size) || tiffHeader(data, size, le, big) || (isRaf(data, size) && rafJpegReadable(data, size));
}

std::vector<MetadataPatch> HideOversizedMetadata(platform::MappedFile &file, LaterPixels later)
{
    std::vector<MetadataPatch> original;
    if (file.status() != platform::RegularFileRead::Ok || file.size() == 0)
        return original;
    for (const MetadataPatch &p : OversizedMetadata(file.data(), file.size(), later)) {
        MetadataPatch kept{p.offset, p.length, {}};
        std::memcpy(kept.bytes, file.data() + p.offset, p.length);
        if (file.overwrite(p.offset, p.bytes, p.length))
            original.push_back(kept);
    }
    return original;
}

void UnhideMetadata(platform::MappedFile &file, const std::vector<MetadataPatch> &original)
{
    // Backwards, so that of two patches of the same bytes the first one's original comes back last.
    for (auto p = original.rbegin(); p != original.rend(); ++p)
        file.overwrite(p->offset, p->bytes, p->length);
}

void ApplyMetadataPatches(const std::vector<MetadataPatch> &patches, uint64_t at, uint8_t *buffer, size_t count)
{
    for (const MetadataPatch &p : patches) {
        const uint64_t from = std::max<uint64_t>(at, p.offset), to = std::min<uint64_t>(at + count, p.offset + p.length);
        if (from < to)
            std::memcpy(buffer + (from - at), p.bytes + (from - p.offset), size_t(to - from));
    }
}
