/*
 * Joins the ICC profile chunks of a JPEG stream into one block that the caller must free. The
 * markers libjpeg saved are walked twice: once to check the numbering and measure the chunks, once
 * to copy them.
 */
#include "platform/imaging/jpegicc_p.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kOverhead = 14;  // identifier, sequence number, chunk count
constexpr unsigned kMaxChunks = 255;
constexpr JOCTET kIdentifier[12] = {0x49, 0x43, 0x43, 0x5F, 0x50, 0x52, 0x4F, 0x46, 0x49, 0x4C, 0x45, 0x00};

} // namespace

void setup_read_icc_profile(j_decompress_ptr cinfo)
{
    jpeg_save_markers(cinfo, kIccMarker, 0xFFFF);
}

bool marker_is_icc(jpeg_saved_marker_ptr marker)
{
    // The length test comes first, so the identifier and the two numbering bytes are present when
    // read.
    return marker && marker->marker == kIccMarker && marker->data_length >= kOverhead
        && std::memcmp(marker->data, kIdentifier, sizeof kIdentifier) == 0;
}

bool read_icc_profile(j_decompress_ptr cinfo, JOCTET **icc_data_ptr, unsigned int *icc_data_len)
{
    *icc_data_ptr = nullptr;
    *icc_data_len = 0;

    // Indexed by sequence number; 0 is unused.
    bool present[kMaxChunks + 1] = {};
    unsigned length[kMaxChunks + 1] = {};
    unsigned offset[kMaxChunks + 1] = {};

    if (!cinfo->marker_list)
        return false;

    unsigned count = 0;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (!marker_is_icc(m))
            continue;
        // The first ICC chunk sets the count. One that declares 0 fails the range test below, so 0
        // here means none seen yet.
        if (count == 0)
            count = m->data[13];
        else if (count != m->data[13])
            return false;
        const unsigned seq = m->data[12];
        // Both numbers come from single bytes, so seq stays within the arrays. A repeated number
        // rejects the profile.
        if (seq < 1 || seq > count || present[seq])
            return false;
        present[seq] = true;
        length[seq] = m->data_length - kOverhead;
    }
    if (count == 0)
        return false;

    // At most 255 chunks of under 64 KiB each: the total cannot overflow.
    unsigned total = 0;
    for (unsigned seq = 1; seq <= count; ++seq) {
        if (!present[seq])
            return false;
        // Lengths 100, 50 and 30 give offsets 0, 100 and 150, and a total of 180.
        offset[seq] = total;
        total += length[seq];
    }
    if (total == 0)
        return false;

    auto *block = static_cast<JOCTET *>(std::malloc(total));
    if (!block)
        return false;
    // Chunks may stand in any order in the file; each goes to its sequence number's place.
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (!marker_is_icc(m))
            continue;
        const unsigned seq = m->data[12];
        // The first walk has already checked seq and recorded this chunk's length.
        std::memcpy(block + offset[seq], m->data + kOverhead, length[seq]);
    }
    *icc_data_ptr = block;
    *icc_data_len = total;
    return true;
}
