// PCX decoder: 1, 4 (planar), 8-bit palette and 24-bit (three planes) pictures, run-length encoded.
#pragma once

#include "platform/imaging/cximage.h"

class CxImagePCX : public CxImage
{
public:
    CxImagePCX();
    bool Decode(CxFile *hFile);
};
