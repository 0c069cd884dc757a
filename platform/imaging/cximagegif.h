// GIF decoder over giflib: the first frame on the logical screen, as an 8-bit palette picture.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageGIF : public CxImage
{
public:
    CxImageGIF();
    bool Decode(CxFile *hFile);
};
