// TIFF decoder over libtiff: the first page through libtiff's RGBA reader, transparency composed over black.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageTIF : public CxImage
{
public:
    CxImageTIF();
    bool Decode(CxFile *hFile);
};
