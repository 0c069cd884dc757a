// JPEG 2000 decoder over OpenJPEG: the JP2 file format and the bare code stream (JPC), grey or
// colour, any precision scaled to 8 bits.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageJ2K : public CxImage
{
public:
    // CXIMAGE_FORMAT_JP2 or CXIMAGE_FORMAT_JPC: the stream must carry that one's signature.
    explicit CxImageJ2K(uint32_t imagetype);
    bool Decode(CxFile *hFile);

private:
    uint32_t m_nFormat;
};
