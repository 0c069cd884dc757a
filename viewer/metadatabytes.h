// The part of a JPEG or PNG file that Exiv2 reads its metadata from, without the pixels: a JPEG's
// marker segments before its first scan, a PNG's header, text, EXIF and ICC chunks. Exiv2 copies
// what it reads, a PNG's chunks twice or more and a run of JPEG segments into one block, so a file
// made of one large text chunk, or of thousands of segments, would cost several times its size: a
// PNG chunk beyond kMaxMetadataChunk, larger than any picture's metadata, is left out, and so is
// everything after kMaxMetadataBytes of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kMaxMetadataChunk = size_t(16) << 20;
inline constexpr size_t kMaxMetadataBytes = size_t(64) << 20;

// Empty when the bytes are neither a JPEG nor a PNG file: Exiv2 then reads the file itself. A
// segment or chunk that runs past the end of the file keeps its header, so that Exiv2 finds the
// file as broken as it is.
std::vector<uint8_t> MetadataBytes(const uint8_t *data, size_t size);
