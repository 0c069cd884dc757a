// The tags of a TIFF file (and of the camera raw files built like one) too large to read: libtiff
// and Exiv2 copy the value of every tag of a directory they read, and a directory's tags may be as
// large as the file (a layered picture keeps all its layers in one; a made-up file can have a
// thousand tags of a gigabyte). A tag whose value is larger than kMaxTagBytes, or that comes after
// kMaxTagTotal of values, is to be read as empty: its count as 0. The locations and lengths of the
// strips and tiles, which the pixels need, are always read; their size follows the picture's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint64_t kMaxTagBytes = uint64_t(16) << 20;
inline constexpr uint64_t kMaxTagTotal = uint64_t(64) << 20;

// A count field to read as 0: `length` zero bytes at `offset` of the file.
struct TiffTagPatch {
    size_t offset;
    size_t length;
};

// The patches for the directories of the file (the chain from the header, and the EXIF, GPS,
// interoperability and sub-directories they point to); none for anything that is no TIFF.
std::vector<TiffTagPatch> OversizedTiffTags(const uint8_t *data, size_t size);
