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
// page's. With LaterPixels::Hidden, the locations of the pixels of every directory but the first read as
// empty too. A camera raw file keeps its previews there, and its sensor data, which its decoder needs:
// for Exiv2 alone only those claims of its later directories are hidden that Exiv2 would copy to no
// use, strips and tiles larger than kMaxTagBytes (Exiv2 lists them as TIFF previews, never chosen)
// and JPEG previews larger than the pixel limit (never chosen either), and the file is given back
// its own bytes before the pixels are read.
//
// A RAF file is not built like a TIFF: its header names its JPEG preview, which holds its metadata,
// and its sensor data, which Exiv2 copies whole when it is laid out as a TIFF. Its sensor data larger
// than kMaxTagBytes is hidden like a raw file's later pixels; its metadata is bounded when the
// preview lies inside the file and is at most kMaxTagTotal.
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
// Whether the bytes are laid out as a TIFF (or a raw file built like one), a JP2 file or a RAF file
// with a sound preview, whose metadata OversizedMetadata bounds.
bool HasTagLayout(const uint8_t *data, size_t size);

// What becomes of the locations of the pixels of the directories after the first.
enum class LaterPixels {
    Read,       // read as they are
    Hidden,     // read as empty (a TIFF's later pages)
    Oversized,  // read as empty where they claim more than a preview of them could be (a raw file)
};

std::vector<MetadataPatch> OversizedMetadata(const uint8_t *data, size_t size, LaterPixels later = LaterPixels::Read);

// Puts those patches into the mapping, for every reader of it at once; the file itself stays as it is.
// Returns the bytes they replaced, for UnhideMetadata.
std::vector<MetadataPatch> HideOversizedMetadata(platform::MappedFile &file, LaterPixels later = LaterPixels::Read);
void UnhideMetadata(platform::MappedFile &file, const std::vector<MetadataPatch> &original);

// Puts the patches that fall into the bytes of the file from `at` on (count of them) into buffer.
void ApplyMetadataPatches(const std::vector<MetadataPatch> &patches, uint64_t at, uint8_t *buffer, size_t count);
