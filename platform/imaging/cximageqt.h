// BMP, ICO and PNM through Qt's own image readers, turned into the kit's bottom-up rows: palette
// pictures keep their palette, the rest become 24-bit with transparency composed over black.
#pragma once

#include "platform/imaging/cximage.h"

class QImage;

class CxImageQt : public CxImage
{
public:
    // CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_ICO or CXIMAGE_FORMAT_PNM.
    explicit CxImageQt(uint32_t imagetype);
    bool Decode(CxFile *hFile);

private:
    bool FromQImage(QImage &image);  // converts image in place
    static bool BmpDataComplete(const uint8_t *data, size_t size);
    static bool PnmDataComplete(const uint8_t *data, size_t size);
    uint32_t m_nFormat;
};
