// The JPEG 2000 decoder on any bytes, as a code stream and as a JP2 file.
#include "fuzzkitlimit.h"
#include "platform/imaging/cxfile.h"
#include "platform/imaging/cximagej2k.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (uint32_t type : {uint32_t(CXIMAGE_FORMAT_JPC), uint32_t(CXIMAGE_FORMAT_JP2)}) {
        CxFile file(data, size);
        CxImageJ2K img(type);
        if (img.Decode(&file) && img.IsValid())
            img.MakeBitmap();
    }
    return 0;
}
