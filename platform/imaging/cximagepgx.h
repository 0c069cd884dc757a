// PGX decoder (the JPEG 2000 test format): one grey component of 1 to 16 bits, either byte order.
#pragma once

#include "platform/imaging/cximage.h"

class CxImagePGX : public CxImage
{
public:
    CxImagePGX();
    bool Decode(CxFile *hFile);
};
