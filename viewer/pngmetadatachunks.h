// The chunks of a PNG file that Exiv2 reads its metadata from (the header, text, EXIF and ICC
// chunks, and the end), without the pixels. Exiv2 copies each chunk it reads twice or more, so a
// PNG of one large text chunk would cost several times its size: a metadata chunk beyond
// kMaxMetadataChunk, larger than any picture's metadata, is left out, and so are the chunks after
// kMaxMetadataBytes of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kMaxMetadataChunk = size_t(16) << 20;
inline constexpr size_t kMaxMetadataBytes = size_t(64) << 20;

// Empty when the bytes are no PNG file. A chunk that runs past the end of the file keeps its header,
// so that Exiv2 finds the file as broken as it is.
std::vector<uint8_t> PngMetadataChunks(const uint8_t *data, size_t size);
