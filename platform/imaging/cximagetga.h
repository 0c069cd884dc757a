// Truevision TGA decoder: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageTGA : public CxImage
{
public:
    CxImageTGA();
    bool Decode(CxFile *hFile);
};
