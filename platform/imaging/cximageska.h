// SKA decoder: an 8-bit palette picture: a 9-byte header (width and height as 16-bit little-endian
// numbers, the bits-per-pixel exponent 3, four reserved bytes), 256 palette entries of blue, green,
// red and a reserved byte, then the rows from the top, one byte a pixel.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageSKA : public CxImage
{
public:
    CxImageSKA();
    bool Decode(CxFile *hFile);
};
