// Camera raw decoder over LibRaw: the raw data itself, demosaiced to 8-bit colour.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageRAW : public CxImage
{
public:
    CxImageRAW();
    bool Decode(CxFile *hFile);
};
