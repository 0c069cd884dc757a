// BMP, ICO and PNM through Qt's readers; the first byte picks the format.
#include "fuzzdecoder.h"
#include "platform/imaging/cximageqt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint32_t types[3] = {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_ICO, CXIMAGE_FORMAT_PNM};
    fuzzDecode(data + 1, size - 1, CxImageQt(types[data[0] % 3]));
    return 0;
}
