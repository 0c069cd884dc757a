// PNG decoder over libpng: palette and grey pictures up to 8 bits keep their palette, the rest become 24-bit, transparency composed over black.
#pragma once

#include "platform/imaging/cximage.h"

class CxImagePNG : public CxImage
{
public:
    CxImagePNG();
    bool Decode(CxFile *hFile);
};
