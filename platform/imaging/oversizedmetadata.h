// Metadata of a TIFF file (and of the camera raw files built like one) or a JPEG 2000 file too large
// to read. libtiff and Exiv2 copy the value of every tag of a directory they read, and Exiv2 every
// EXIF, IPTC or XMP box of a JPEG 2000 file; a tag or box may be as large as the file (a layered
// picture keeps all its layers in one tag; a made-up file can have a thousand of a gigabyte). A tag
// whose value is larger than kMaxTagBytes, or that comes after kMaxTagTotal of values, is to be read
// as empty, its count as 0; such a box (any but the code stream) as a free box, which every reader
// passes over. The locations and lengths of a TIFF's strips and tiles, which the pixels need, are
// always read; their size follows the picture's.
//
// The pixels of a TIFF's later directories (the pages after the first, reduced pictures, thumbnails)
// are another such flood: Exiv2 copies a thumbnail's strips whole, however large, and a TIFF of many
// pages may carry gigabytes of them, while a TIFF's metadata and the picture shown are its first
// page's. With laterPages, the locations of the pixels of every directory but the first read as
// empty too. A camera raw file keeps its previews there, so it is never read that way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class MappedFile;
}

inline constexpr uint64_t kMaxTagBytes = uint64_t(16) << 20;
inline constexpr uint64_t kMaxTagTotal = uint64_t(64) << 20;

// The bytes to read at `offset` of the file in place of the file's own.
struct MetadataPatch {
    size_t offset;
    size_t length;
    uint8_t bytes[8];
};

// The patches for a TIFF's directories (the chain from the header, and the EXIF, GPS,
// interoperability and sub-directories they point to) or a JP2 file's boxes; none for anything else.
std::vector<MetadataPatch> OversizedMetadata(const uint8_t *data, size_t size, bool laterPages = false);

// Puts those patches into the mapping, for every reader of it at once; the file itself stays as it is.
void HideOversizedMetadata(platform::MappedFile &file, bool laterPages = false);

// Puts the patches that fall into the bytes of the file from `at` on (count of them) into buffer.
void ApplyMetadataPatches(const std::vector<MetadataPatch> &patches, uint64_t at, uint8_t *buffer, size_t count);
