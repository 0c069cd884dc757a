/*
 * Decodes JPEG 2000 through OpenJPEG into an 8-bit grey or 24-bit picture. Decode checks the
 * signature that belongs to the requested format, then wires the CxFile to an OpenJPEG stream
 * through read, skip and seek callbacks that share one J2kStream. The header alone answers a
 * dimensions-only request; otherwise the chosen components are decoded, checked, and written out
 * sample by sample through to8. Failures after the stream exists fall through to one cleanup block
 * at the end, which releases the OpenJPEG objects.
 */
#include "platform/imaging/cximagej2k.h"

#include "platform/imaging/cxfile.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJpcSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};  // SOC then SIZ

struct J2kStream {
    CxFile *file;
    int64_t base;  // OpenJPEG's positions count from here
};

OPJ_SIZE_T readProc(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    CxFile *file = static_cast<J2kStream *>(user)->file;
    const size_t n = file->Read(buffer, 1, bytes);
    // OpenJPEG takes -1 as the end of the data, so a read of nothing must not come back as 0.
    return n ? n : OPJ_SIZE_T(-1);
}

OPJ_OFF_T skipProc(OPJ_OFF_T bytes, void *user)
{
    CxFile *file = static_cast<J2kStream *>(user)->file;
    const int64_t before = file->Tell();
    if (!file->Seek(bytes, SEEK_CUR))
        return -1;
    // Reports the distance really moved, taken from the file position, rather than the distance
    // asked for.
    return file->Tell() - before;
}

OPJ_BOOL seekProc(OPJ_OFF_T pos, void *user)
{
    auto *s = static_cast<J2kStream *>(user);
    // Positions are relative to where the picture starts in the file, so base is added: with base
    // 100, position 20 seeks to 120.
    return pos >= 0 && s->file->Seek(s->base + pos, SEEK_SET) ? OPJ_TRUE : OPJ_FALSE;
}

// Swallows the library's messages; Decode learns of failure from return values.
void quiet(const char *, void *) {}

// A sample of any precision and sign as 8 bits.
inline uint8_t to8(OPJ_INT32 v, const opj_image_comp_t &c)
{
    // Signed samples are first shifted to start at 0, so an 8-bit -128 becomes 0. Then 12-bit 4095
    // >> 4 gives 255, and 4-bit 15 * 255 / 15 gives 255. The 64-bit type leaves room for the
    // offset and the product. Precision must be at least 1, or the shift by prec - 1 is invalid;
    // Decode checks this before calling.
    int64_t s = v;
    if (c.sgnd)
        s += int64_t(1) << (c.prec - 1);
    if (c.prec > 8)
        s >>= (c.prec - 8);
    else if (c.prec < 8)
        s = s * 255 / ((int64_t(1) << c.prec) - 1);
    return uint8_t(std::clamp<int64_t>(s, 0, 255));
}

} // namespace

CxImageJ2K::CxImageJ2K(uint32_t imagetype)
    : CxImage(imagetype), m_nFormat(imagetype)
{
}

bool CxImageJ2K::Decode(CxFile *hFile)
{
    if (!hFile)
        return false;
    const uint8_t *p = hFile->Current();
    const size_t n = hFile->Remaining();
    OPJ_CODEC_FORMAT codecFormat;
    if (m_nFormat == CXIMAGE_FORMAT_JP2 && n >= sizeof kJp2Signature && std::memcmp(p, kJp2Signature, sizeof kJp2Signature) == 0)
        codecFormat = OPJ_CODEC_JP2;
    else if (m_nFormat == CXIMAGE_FORMAT_JPC && n >= sizeof kJpcSignature && std::memcmp(p, kJpcSignature, sizeof kJpcSignature) == 0)
        codecFormat = OPJ_CODEC_J2K;
    else
        return false;

    opj_stream_t *stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!stream)
        return false;
    // Must outlive the stream, which keeps a pointer to it; being a local, it is registered with
    // no free function. The base is taken before OpenJPEG reads anything.
    J2kStream source{hFile, hFile->Tell()};
    opj_stream_set_user_data(stream, &source, nullptr);
    // OpenJPEG cannot find the length through the callbacks, so it is told how many bytes remain.
    opj_stream_set_user_data_length(stream, n);
    opj_stream_set_read_function(stream, readProc);
    opj_stream_set_skip_function(stream, skipProc);
    opj_stream_set_seek_function(stream, seekProc);

    opj_codec_t *codec = opj_create_decompress(codecFormat);
    opj_image_t *image = nullptr;
    bool ok = false;
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (codec) {
        opj_set_info_handler(codec, quiet, nullptr);
        opj_set_warning_handler(codec, quiet, nullptr);
        opj_set_error_handler(codec, quiet, nullptr);
    }
    // The order matters: the decoder is set up before the header is read, and image is filled in
    // only by the header. The corner comparisons keep the unsigned subtractions below from
    // wrapping.
    if (codec && opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) && image
        && image->numcomps > 0 && image->x1 > image->x0 && image->y1 > image->y0) {
        const uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
        const bool colour = image->numcomps >= 3;
        // One or two components give grey from the first; with more than three, those past the
        // third are ignored.
        const OPJ_UINT32 used = colour ? 3 : 1;
        if (WantsDimensionsOnly()) {
            ok = SetDimensionsOnly(width, height, colour ? 24 : 8, m_nFormat);
        } else if (uint64_t(width) * height * used * sizeof(OPJ_INT32) > CXIMAGE_MAX_MEMORY) {
            // OpenJPEG keeps 32 bits a sample for every decoded component.
            SetLastError("CXIMAGE_MAX_MEMORY exceeded");
        } else {
            const OPJ_UINT32 comps[3] = {0, 1, 2};
            if (opj_set_decoded_components(codec, used, comps, OPJ_FALSE) && opj_decode(codec, stream, image)
                && opj_end_decompress(codec, stream) && Create(width, height, colour ? 24 : 8, m_nFormat)) {
                ok = true;
                // These checks guard the loops below: a zero dx or dy would divide by zero, a zero
                // w or h would wrap in the minus 1, and a precision outside 1 to 31 would break
                // the shifts in to8.
                for (OPJ_UINT32 c = 0; c < used && ok; ++c) {
                    const opj_image_comp_t &comp = image->comps[c];
                    if (!comp.data || comp.dx == 0 || comp.dy == 0 || comp.prec < 1 || comp.prec > 31 || comp.w == 0 || comp.h == 0)
                        ok = false;
                }
                if (!colour)
                    SetGrayPalette();
                for (uint32_t y = 0; y < height && ok; ++y) {
                    uint8_t *dst = GetBits(height - 1 - y);
                    for (OPJ_UINT32 c = 0; c < used; ++c) {
                        const opj_image_comp_t &comp = image->comps[c];
                        // Subsampled components are stretched over the full grid.
                        const uint32_t cy = std::min<uint32_t>(y / comp.dy, comp.h - 1);
                        const OPJ_INT32 *row = comp.data + size_t(cy) * comp.w;
                        const uint32_t out = colour ? 2 - c : 0;  // red, green, blue into BGR
                        const uint32_t stride = colour ? 3 : 1;
                        for (uint32_t x = 0; x < width; ++x) {
                            // With dx 2 and comp.w 3, x 0 to 5 reads columns 0, 0, 1, 1, 2, 2; the
                            // minimum repeats the last column if the component falls short.
                            const uint32_t cx = std::min<uint32_t>(x / comp.dx, comp.w - 1);
                            dst[size_t(x) * stride + out] = to8(row[cx], comp);
                        }
                    }
                }
            } else {
                SetLastError("JPEG 2000 pixels not read");
            }
        }
    }
    // Both successful and failed decodes come through here, and image or codec may still be null.
    if (image)
        opj_image_destroy(image);
    if (codec)
        opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    // Drops a picture that was created before the component check failed.
    if (!ok && !WantsDimensionsOnly())
        Destroy();
    return ok;
}
