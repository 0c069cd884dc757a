// The ICC reassembly over any list of saved markers: the input is cut into markers, each a code
// byte (odd: APP2, even: APP1), a length byte pair and that many bytes; the first marker bytes are
// given the ICC identifier when the code byte asks for it, so the fuzzer reaches the chunk logic.
#include "platform/imaging/jpegicc_p.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const uint8_t id[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    std::vector<jpeg_marker_struct> markers;
    std::vector<std::vector<JOCTET>> bodies;
    size_t pos = 0;
    while (pos + 3 <= size && markers.size() < 300) {
        const uint8_t code = data[pos];
        size_t len = size_t(data[pos + 1]) << 8 | data[pos + 2];
        pos += 3;
        len = std::min(len, size - pos);
        std::vector<JOCTET> body;
        if (code & 2)
            body.assign(id, id + 12);
        body.insert(body.end(), data + pos, data + pos + len);
        pos += len;
        bodies.push_back(std::move(body));
        jpeg_marker_struct m{};
        m.marker = UINT8((code & 1) ? JPEG_APP0 + 2 : JPEG_APP0 + 1);
        markers.push_back(m);
    }
    for (size_t i = 0; i < markers.size(); ++i) {
        markers[i].data = bodies[i].data();
        markers[i].data_length = unsigned(bodies[i].size());
        markers[i].original_length = markers[i].data_length;
        markers[i].next = i + 1 < markers.size() ? &markers[i + 1] : nullptr;
    }
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.marker_list = markers.empty() ? nullptr : &markers[0];
    JOCTET *profile = nullptr;
    unsigned int length = 0;
    if (read_icc_profile(&cinfo, &profile, &length)) {
        if (!profile || length == 0)
            std::abort();
        volatile JOCTET sink = profile[length - 1];
        (void)sink;
    } else if (profile || length) {
        std::abort();
    }
    std::free(profile);
    return 0;
}
