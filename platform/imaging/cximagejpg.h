// JPEG decoder of the imaging kit, over libjpeg's 6.2 interface: scaled decoding chosen from the
// caller's target size, the embedded ICC profile, the component count, EXIF or JFIF resolution,
// greyscale, quantised palettes and CMYK through K.
#pragma once

#include "platform/imaging/cximage.h"

class CxImageJPG : public CxImage
{
public:
    // Decoder options (CxImage::SetCodecOption with CXIMAGE_FORMAT_JPG).
    enum CODEC_OPTION : uint32_t {
        DECODE_GRAYSCALE = 0x1,   // greyscale output
        DECODE_QUANTIZE = 0x2,    // quantised to a palette of GetJpegQuality colours (2 to 256)
        DECODE_DITHER = 0x4,      // Floyd-Steinberg dithering while quantising
        DECODE_ONEPASS = 0x8,     // one-pass quantisation
        DECODE_NOSMOOTH = 0x10,   // no fancy upsampling
    };

    CxImageJPG();

    bool Decode(CxFile *hFile);

    // The decoding denominator for a picture of that full size and a target size: 8, 4 or 2 when
    // the smaller of the two ratios is strictly above it, else 1; 1 when the target width is 0.
    static uint8_t ScaleForTarget(uint32_t fullWidth, uint32_t fullHeight, int targetWidth, int targetHeight);

    // Resolution found in the EXIF block of the stream (APP1 "Exif"), read before libjpeg runs.
    struct ExifResolution {
        bool bValid = false;
        double xResolution = 0;
        double yResolution = 0;
        int nUnit = 2;  // 2 inches, 3 centimetres
    };
    // Reads the EXIF resolution of the JPEG stream from its current position; the position stays.
    bool DecodeExif(CxFile *hFile);
    const ExifResolution &GetExifResolution() const;

private:
    // The decode past jpeg_create_decompress; libjpeg's errors jump out of it to Decode.
    bool DecodeStream(struct jpeg_decompress_struct *cinfo, void *state);
    ExifResolution m_exif;
};
