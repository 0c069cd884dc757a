// The kit's pixel limit in the fuzz targets. libFuzzer runs them with 512 MB for the whole process
// and no single allocation above it (scripts/test.sh), beside the sanitizer's own memory. A decoder's
// working memory follows the size of its picture, which the pixel limit bounds: at the kit's own
// limit of 256 MiB a picture and its decoder may take several times that (a JPEG 2000 the most), at
// this one a few hundred megabytes at most. Pictures of several megapixels still decode, larger
// than any the fuzzer makes.
#pragma once

#include "platform/imaging/cximage.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    CxImage::SetMaxMemory(32u << 20);
    return 0;
}
