// A JPEG file's bytes without its ICC profile chunks (APP2 markers that carry the ICC identifier),
// everything else kept byte for byte. Used to read a file's metadata when Exiv2 refuses its
// profile: the decoder reassembles the chunks itself, or goes on without a profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Empty when the bytes are not a JPEG or hold no ICC chunk before the first scan.
std::vector<uint8_t> JpegWithoutIccChunks(const uint8_t *data, size_t size);
