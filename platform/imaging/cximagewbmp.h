// Wireless bitmap decoder: type 0, one bit per pixel.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageWBMP : public CxImage
{
public:
    CxImageWBMP();
    bool Decode(CxFile *hFile);
};
