#include "platform/imaging/cximagej2k.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/j2kheader_p.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// What OpenJPEG may spend beyond the budgets that scale with the picture, for a small one.
constexpr uint64_t kSlack = 16u << 20;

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

// One pixel of luma and colour differences (unsigned samples of the luma's precision) to red, green
// and blue in place, with the coefficients and rounding of OpenJPEG's tools.
inline void yccToRgb(OPJ_INT32 *px, OPJ_UINT32 prec)
{
    const int64_t offset = int64_t(1) << (prec - 1), top = (int64_t(1) << prec) - 1;
    const int64_t luma = px[0], cb = int64_t(px[1]) - offset, cr = int64_t(px[2]) - offset;
    px[0] = OPJ_INT32(std::clamp<int64_t>(luma + int64_t(1.402 * double(cr)), 0, top));
    px[1] = OPJ_INT32(std::clamp<int64_t>(luma - int64_t(0.344 * double(cb) + 0.714 * double(cr)), 0, top));
    px[2] = OPJ_INT32(std::clamp<int64_t>(luma + int64_t(1.772 * double(cb)), 0, top));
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

    // OpenJPEG spends memory on the samples of the components it decodes, four bytes each, on its
    // records of the picture's tiles, precincts and code-blocks, and on a copy of the compressed data
    // of the tile it decodes. The headers are weighed before OpenJPEG sets up any of it: a picture the
    // kit takes is decoded however large, while headers that claim far more than their picture needs
    // (more than four full components, records beyond a byte a sample, compressed data beyond two
    // bytes a sample) are refused.
    J2kHeader header;
    if (!header.Read(p, n, codecFormat == OPJ_CODEC_JP2)) {
        SetLastError("JPEG 2000 header not read");
        return false;
    }
    const uint32_t count = uint32_t(header.components.size());
    const bool colour = count >= 3;
    const uint32_t used = colour ? 3 : 1;
    // Components beyond those shown (transparency, say) are left undecoded, unless the component
    // transform, which a subset of components does without, is to be undone.
    const bool subset = count > used && !(colour && header.componentTransform);
    const uint64_t sampleBytes = header.SampleBytes(subset ? used : count);
    if (!WantsDimensionsOnly() && !FitsMaxMemory(header.width, header.height, colour ? 24 : 8)) {
        SetLastError("CXIMAGE_MAX_MEMORY exceeded");
        return false;
    }
    if (sampleBytes > uint64_t(header.width) * header.height * 4 * 4 || header.BookkeepingBytes() > sampleBytes / 4 + kSlack
        || header.codestreamBytes > sampleBytes / 2 + kSlack || header.headerBoxBytes > kSlack) {
        SetLastError("JPEG 2000 headers claim more than their picture needs");
        return false;
    }

    opj_stream_t *stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!stream)
        return false;
    J2kStream source{hFile, hFile->Tell()};
    opj_stream_set_user_data(stream, &source, nullptr);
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
    if (codec && opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) && image
        && image->numcomps > 0 && image->x1 > image->x0 && image->y1 > image->y0) {
        const uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
        static const OPJ_UINT32 kShown[3] = {0, 1, 2};
        if (WantsDimensionsOnly()) {
            ok = SetDimensionsOnly(width, height, colour ? 24 : 8, m_nFormat);
        } else if (width != header.width || height != header.height || image->numcomps != count) {
            SetLastError("JPEG 2000 headers disagree");
        } else if (subset && !opj_set_decoded_components(codec, used, kShown, OPJ_FALSE)) {
            SetLastError("JPEG 2000 components not chosen");
        } else if (opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)
                   && Create(width, height, colour ? 24 : 8, m_nFormat)) {
            ok = true;
            for (OPJ_UINT32 c = 0; c < used && ok; ++c) {
                const opj_image_comp_t &comp = image->comps[c];
                if (!comp.data || comp.dx == 0 || comp.dy == 0 || comp.prec < 1 || comp.prec > 31 || comp.w == 0 || comp.h == 0)
                    ok = false;
            }
            // Luma and two colour differences (a JP2 that says so) become red, green and blue as
            // OpenJPEG's own tools turn them.
            const bool ycc = colour && image->color_space == OPJ_CLRSPC_SYCC && !image->comps[0].sgnd
                          && !image->comps[1].sgnd && !image->comps[2].sgnd && image->comps[1].prec == image->comps[0].prec
                          && image->comps[2].prec == image->comps[0].prec;
            if (!colour)
                SetGrayPalette();
            std::vector<OPJ_INT32> samples(size_t(width) * used);
            for (uint32_t y = 0; y < height && ok; ++y) {
                for (OPJ_UINT32 c = 0; c < used; ++c) {
                    const opj_image_comp_t &comp = image->comps[c];
                    // Subsampled components are stretched over the full grid.
                    const uint32_t cy = std::min<uint32_t>(y / comp.dy, comp.h - 1);
                    const OPJ_INT32 *row = comp.data + size_t(cy) * comp.w;
                    for (uint32_t x = 0; x < width; ++x)
                        samples[size_t(x) * used + c] = row[std::min<uint32_t>(x / comp.dx, comp.w - 1)];
                }
                uint8_t *dst = GetBits(height - 1 - y);
                for (uint32_t x = 0; x < width; ++x) {
                    OPJ_INT32 *px = &samples[size_t(x) * used];
                    if (ycc)
                        yccToRgb(px, image->comps[0].prec);
                    if (colour) {
                        dst[size_t(x) * 3] = to8(px[2], image->comps[2]);  // red, green, blue into BGR
                        dst[size_t(x) * 3 + 1] = to8(px[1], image->comps[1]);
                        dst[size_t(x) * 3 + 2] = to8(px[0], image->comps[0]);
                    } else {
                        dst[x] = to8(px[0], image->comps[0]);
                    }
                }
            }
        } else {
            SetLastError("JPEG 2000 pixels not read");
        }
    }
    if (image)
        opj_image_destroy(image);
    if (codec)
        opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    if (!ok && !WantsDimensionsOnly())
        Destroy();
    return ok;
}
