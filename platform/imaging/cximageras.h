// Sun raster decoder: 1, 8, 24 and 32 bits, plain or run-length encoded, with or without a colour map.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageRAS : public CxImage
{
public:
    CxImageRAS();
    bool Decode(CxFile *hFile);
};
