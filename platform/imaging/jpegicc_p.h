// Reading the ICC colour profile that a JPEG stream carries in APP2 markers (ICC.1 Annex B: after the
// 12-byte identifier "ICC_PROFILE\0", byte 12 is the chunk's sequence number from 1, byte 13 the
// number of chunks, and the profile data follow from byte 14). Private to the kit: it needs libjpeg.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

// Has libjpeg keep every APP2 marker in memory, up to 65,535 bytes each. Call after
// jpeg_create_decompress and before jpeg_read_header.
void setup_read_icc_profile(j_decompress_ptr cinfo);

// True when the saved marker is an ICC chunk: APP2, at least 14 bytes, the ICC identifier first.
bool marker_is_icc(jpeg_saved_marker_ptr marker);

// True, with a block from malloc and its length, when the saved markers hold a complete profile;
// false with null and 0 (and nothing allocated) otherwise. Call after jpeg_read_header.
bool read_icc_profile(j_decompress_ptr cinfo, JOCTET **icc_data_ptr, unsigned int *icc_data_len);
