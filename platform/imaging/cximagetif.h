// TIFF decoder over libtiff: the first page, row by row through libtiff's scanline interface where
// the kit knows the samples (grey, RGB, palette and CMYK of any depth, floating point too), else
// through libtiff's RGBA reader; transparency composed over black.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageTIF : public CxImage
{
public:
    CxImageTIF();
    bool Decode(CxFile *hFile);
};
