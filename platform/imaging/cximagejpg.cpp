#include "platform/imaging/cximagejpg.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/jpegicc_p.h"
#include "platform/imaging/ximabytes_p.h"

#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A progressive stream may carry any number of scans, each a pass over the whole picture; real
// pictures have about ten. Past this the stream is taken as hostile rather than decoded for ever.
constexpr int kMaxScans = 1000;

// Everything the error path must release lives here, in memory, not in locals that longjmp could
// leave stale.
struct DecodeState {
    jpeg_error_mgr pub;
    jpeg_progress_mgr progress;
    jpeg_source_mgr src;
    jmp_buf setjmp_buffer;
    char message[JMSG_LENGTH_MAX];
    CxFile *file;
    JOCTET *icc;        // profile block read from the markers, until handed to the image
    uint8_t *cmykRow;   // one row of four-component output
    int eoiInserted;    // end markers given for missing data
    size_t streamBytes; // the stream's length from its start marker on
};

// Room for libjpeg's rows and tables beside the whole-picture arrays that it is allowed.
constexpr uint64_t kRowsAndTables = 64u << 20;

// Twice the APP2 segments of the largest ICC profile (255 chunks of 65,535 bytes).
constexpr uint64_t kMaxApp2Bytes = 2 * 255 * 65535;

DecodeState *stateOf(j_common_ptr cinfo)
{
    return reinterpret_cast<DecodeState *>(cinfo->err);  // pub is the first member
}

void errorExit(j_common_ptr cinfo)
{
    DecodeState *state = stateOf(cinfo);
    (*cinfo->err->format_message)(cinfo, state->message);
    std::longjmp(state->setjmp_buffer, 1);
}

// Ends the decode on its error path with a message of our own.
[[noreturn]] void refuse(DecodeState &state, const char *message)
{
    std::snprintf(state.message, sizeof state.message, "%s", message);
    std::longjmp(state.setjmp_buffer, 1);
}

void progressMonitor(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_NOT_COMPILED);  // any fatal error code; the message is not shown
}

// The source is the stream's bytes from the current position, handed to libjpeg whole.
void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // Out of data: give libjpeg an end marker, as its own sources do. When the stream only lacked
    // its end marker that is all; when rows still needed data, the entropy decoder warns that it hit
    // the marker and paints the rest of the picture grey, as every viewer shows a file cut short. A
    // stream that keeps asking after many end markers never ends: that is an error.
    DecodeState *state = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
    static const JOCTET eoi[2] = {0xFF, JPEG_EOI};
    if (++state->eoiInserted > 64)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    cinfo->src->next_input_byte = eoi;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void emitMessage(j_common_ptr cinfo, int level)
{
    // Warnings (data cut short, a bad code in the scan) are counted, not shown, and the decode goes
    // on; trace messages are dropped.
    if (level < 0)
        cinfo->err->num_warnings++;
}

void skipInputData(j_decompress_ptr cinfo, long num_bytes)
{
    if (num_bytes <= 0)
        return;
    jpeg_source_mgr *src = cinfo->src;
    while (size_t(num_bytes) > src->bytes_in_buffer) {
        num_bytes -= long(src->bytes_in_buffer);
        src->bytes_in_buffer = 0;
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += num_bytes;
    src->bytes_in_buffer -= size_t(num_bytes);
}

void termSource(j_decompress_ptr) {}

// The length of the stream up to its last whole marker segment: a file cut inside the tables or the
// header of a scan ends where that segment begins, so that libjpeg meets the end of the data between
// two segments, as after a scan cut short, and shows the scans before it (a progressive picture cut
// after its first scan shows that scan). The scans' entropy data and anything the walk cannot follow
// are left as they are. app2Bytes counts the bytes of the APP2 segments met on the way.
size_t completeSegments(const uint8_t *p, size_t n, uint64_t &app2Bytes)
{
    app2Bytes = 0;
    constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kRst0 = 0xD0, kRst7 = 0xD7, kTem = 0x01;
    const auto restart = [](uint8_t m) { return m >= kRst0 && m <= kRst7; };
    if (n < 2 || p[0] != 0xFF || p[1] != kSoi)
        return n;
    size_t pos = 2;
    while (pos + 1 < n) {
        if (p[pos] != 0xFF)
            return n;
        size_t at = pos + 1;
        while (at < n && p[at] == 0xFF)  // fill bytes
            ++at;
        if (at >= n)
            return n;
        const uint8_t marker = p[at];
        if (marker == JPEG_EOI)
            return n;
        if (marker == kTem || restart(marker)) {  // no length
            pos = at + 1;
            continue;
        }
        if (at + 2 >= n)
            return pos;
        const size_t end = at + 1 + (size_t(p[at + 1]) << 8 | p[at + 2]);
        if (end > n)
            return pos;
        if (marker == JPEG_APP0 + 2)
            app2Bytes += end - pos;
        pos = end;
        if (marker == kSos) {
            // The entropy data run to the next marker that is neither a stuffed zero nor a restart.
            while (pos + 1 < n && !(p[pos] == 0xFF && p[pos + 1] != 0 && p[pos + 1] != 0xFF && !restart(p[pos + 1])))
                ++pos;
            if (pos + 1 >= n)
                return n;
        }
    }
    return n;
}

} // namespace

CxImageJPG::CxImageJPG()
    : CxImage(CXIMAGE_FORMAT_JPG)
{
}

uint8_t CxImageJPG::ScaleForTarget(uint32_t fullWidth, uint32_t fullHeight, int targetWidth, int targetHeight)
{
    if (targetWidth == 0)
        return 1;
    // A target height of 0 makes rh infinite, so rw alone decides; negative targets give negative
    // ratios and the full size.
    const double rw = double(fullWidth) / double(targetWidth);
    const double rh = double(fullHeight) / double(targetHeight);
    const double r = rw > rh ? rh : rw;
    if (r > 8.0)
        return 8;
    if (r > 4.0)
        return 4;
    if (r > 2.0)
        return 2;
    return 1;
}

const CxImageJPG::ExifResolution &CxImageJPG::GetExifResolution() const
{
    return m_exif;
}

bool CxImageJPG::DecodeExif(CxFile *hFile)
{
    m_exif = ExifResolution();
    const uint8_t *p = hFile->Current();
    const size_t n = hFile->Remaining();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    size_t pos = 2;
    // Walk the markers before the first scan; each segment's length counts its own two bytes.
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF)
            return false;
        const uint8_t marker = p[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return false;
        const size_t len = size_t(p[pos + 2]) << 8 | p[pos + 3];
        if (len < 2 || pos + 2 + len > n)
            return false;
        const uint8_t *seg = p + pos + 4;
        const size_t segLen = len - 2;
        if (marker == 0xE1 && segLen >= 6 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            const uint8_t *tiff = seg + 6;
            const size_t tn = segLen - 6;
            if (tn < 8)
                return false;
            const bool le = tiff[0] == 'I' && tiff[1] == 'I';
            if (!le && !(tiff[0] == 'M' && tiff[1] == 'M'))
                return false;
            if (ximabytes::u16(tiff + 2, le) != 42)
                return false;
            const uint32_t ifd = ximabytes::u32(tiff + 4, le);
            if (ifd > tn || tn - ifd < 2)
                return false;
            const uint32_t entries = ximabytes::u16(tiff + ifd, le);
            double x = 0, y = 0;
            int unit = 2;
            for (uint32_t i = 0; i < entries; ++i) {
                const uint64_t e = uint64_t(ifd) + 2 + uint64_t(i) * 12;
                if (e + 12 > tn)
                    break;
                const uint16_t tag = ximabytes::u16(tiff + e, le), type = ximabytes::u16(tiff + e + 2, le);
                if ((tag == 0x011A || tag == 0x011B) && type == 5) {
                    const uint32_t off = ximabytes::u32(tiff + e + 8, le);
                    if (off > tn || tn - off < 8)
                        continue;
                    const uint32_t num = ximabytes::u32(tiff + off, le), den = ximabytes::u32(tiff + off + 4, le);
                    if (den != 0)
                        (tag == 0x011A ? x : y) = double(num) / double(den);
                } else if (tag == 0x0128 && type == 3) {
                    unit = ximabytes::u16(tiff + e + 8, le);
                }
            }
            if (x > 0 && y > 0) {
                m_exif.bValid = true;
                m_exif.xResolution = x;
                m_exif.yResolution = y;
                m_exif.nUnit = unit;
            }
            return m_exif.bValid;
        }
        pos += 2 + len;
    }
    return false;
}

bool CxImageJPG::Decode(CxFile *hFile)
{
    if (!hFile)
        return false;
    DecodeExif(hFile);

    // Nothing in this frame changes after setjmp, so nothing here can be clobbered by the jump;
    // DecodeStream holds only plain data, so the jump skips no destructor.
    jpeg_decompress_struct cinfo;
    DecodeState state;
    std::memset(&state, 0, sizeof state);
    state.file = hFile;
    cinfo.err = jpeg_std_error(&state.pub);
    state.pub.error_exit = errorExit;
    state.pub.emit_message = emitMessage;

    if (setjmp(state.setjmp_buffer)) {
        // Error path: any libjpeg error, a failed Create, a cancellation.
        jpeg_destroy_decompress(&cinfo);
        std::free(state.icc);
        std::free(state.cmykRow);
        pIccProfile = nullptr;
        dwIccProfileSize = 0;
        bIccProfile = false;
        SetLastError(state.message[0] ? state.message : "JPEG decoding failed");
        return false;
    }
    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    return DecodeStream(&cinfo, &state);
}

bool CxImageJPG::DecodeStream(jpeg_decompress_struct *pinfo, void *pstate)
{
    jpeg_decompress_struct &cinfo = *pinfo;
    DecodeState &state = *static_cast<DecodeState *>(pstate);
    CxFile *hFile = state.file;
    state.progress.progress_monitor = progressMonitor;
    cinfo.progress = &state.progress;
    state.src.init_source = initSource;
    state.src.fill_input_buffer = fillInputBuffer;
    state.src.skip_input_data = skipInputData;
    state.src.resync_to_restart = jpeg_resync_to_restart;
    state.src.term_source = termSource;
    uint64_t app2Bytes = 0;
    state.src.next_input_byte = hFile->Current();
    state.src.bytes_in_buffer = completeSegments(hFile->Current(), hFile->Remaining(), app2Bytes);
    state.streamBytes = hFile->Remaining();
    cinfo.src = &state.src;

    // libjpeg keeps every APP2 segment in memory until the end of the decode. A stream with more of
    // them than an ICC profile of 255 chunks and the other APP2 users together take is decoded
    // without its profile, so that a file of nothing but APP2 segments costs no memory.
    if (app2Bytes <= kMaxApp2Bytes)
        setup_read_icc_profile(&cinfo);
    jpeg_read_header(&cinfo, TRUE);

    JOCTET *iccBlock = nullptr;
    unsigned int iccLength = 0;
    const bool iccOk = read_icc_profile(&cinfo, &iccBlock, &iccLength);
    state.icc = iccBlock;

    // Output colour space: BGR straight from libjpeg (the rows' own order), grey as grey, CMYK as
    // CMYK for the conversion through K below.
    const J_COLOR_SPACE inSpace = cinfo.jpeg_color_space;
    const bool cmyk = inSpace == JCS_CMYK || inSpace == JCS_YCCK;
    bool swapRedBlue = false;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (inSpace == JCS_YCbCr || inSpace == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
    else if (inSpace == JCS_UNKNOWN && cinfo.num_components == 3)
        swapRedBlue = true;  // taken as RGB as it stands
    else if (inSpace != JCS_GRAYSCALE)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);

    const uint32_t opt = GetCodecOption(CXIMAGE_FORMAT_JPG);
    if ((opt & DECODE_GRAYSCALE) && !cmyk) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        swapRedBlue = false;
    }
    if ((opt & DECODE_QUANTIZE) && !cmyk) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = std::clamp(int(GetJpegQuality()), 2, 256);
        cinfo.dither_mode = (opt & DECODE_DITHER) ? JDITHER_FS : JDITHER_NONE;
        cinfo.two_pass_quantize = (opt & DECODE_ONEPASS) ? FALSE : TRUE;
        // libjpeg quantises in plain RGB; the palette is turned into BGR below.
        if (cinfo.out_color_space == JCS_EXT_BGR)
            cinfo.out_color_space = JCS_RGB;
    }
    if (opt & DECODE_NOSMOOTH)
        cinfo.do_fancy_upsampling = FALSE;

    uint8_t scale = 1;
    if (GetJpegTargetWidth() != 0) {
        jpeg_calc_output_dimensions(&cinfo);  // at the header's 1/1: the full size
        scale = ScaleForTarget(cinfo.output_width, cinfo.output_height, GetJpegTargetWidth(), GetJpegTargetHeight());
    }
    SetJpegScale(scale);
    cinfo.scale_num = 1;
    cinfo.scale_denom = GetJpegScale();
    jpeg_calc_output_dimensions(&cinfo);

    if (WantsDimensionsOnly()) {
        const uint32_t w = cinfo.output_width, h = cinfo.output_height;
        jpeg_destroy_decompress(&cinfo);
        std::free(state.icc);
        return SetDimensionsOnly(w, h, 24, CXIMAGE_FORMAT_JPG);
    }

    // What libjpeg keeps of this picture, known from the header before it allocates any of it. A
    // stream of several scans (progressive, or one scan a component) keeps every coefficient of the
    // full-size picture until its last scan, two bytes a sample whatever the output scale: that is
    // allowed while the full-size samples would fit the pixel limit, as a picture's own pixels do.
    // Two-pass quantisation keeps the whole output picture once more. Everything else is rows.
    uint64_t blocks = 0, coefficientBlocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info &comp = cinfo.comp_info[c];
        const uint64_t h = uint64_t(comp.h_samp_factor), v = uint64_t(comp.v_samp_factor);
        blocks += uint64_t(comp.width_in_blocks) * comp.height_in_blocks;
        coefficientBlocks += (uint64_t(comp.width_in_blocks) + h - 1) / h * h * ((uint64_t(comp.height_in_blocks) + v - 1) / v * v);
    }
    // A Huffman-coded scan spends at least one bit on every block: a stream shorter than that
    // claims a picture it cannot hold, however it was cut.
    if (!cinfo.arith_code && blocks > uint64_t(state.streamBytes) * 8)
        refuse(state, "JPEG stream too short for its picture");
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    if (multiScan && coefficientBlocks * DCTSIZE2 > GetMaxMemory())
        refuse(state, "CXIMAGE_MAX_MEMORY exceeded");
    const int outComponents = cinfo.output_components;
    const uint32_t bpp = (cinfo.quantize_colors || outComponents == 1) ? 8 : 24;
    if (!FitsMaxMemory(cinfo.output_width, cinfo.output_height, bpp))
        refuse(state, "CXIMAGE_MAX_MEMORY exceeded");
    uint64_t arrays = multiScan ? coefficientBlocks * sizeof(JBLOCK) : 0;
    if (cinfo.quantize_colors && cinfo.two_pass_quantize)
        arrays += uint64_t(cinfo.output_width) * cinfo.out_color_components * cinfo.output_height;
    // The whole-picture arrays above, beside the rows and tables libjpeg has allocated by then.
    cinfo.mem->max_memory_to_use = long(arrays + kRowsAndTables);

    jpeg_start_decompress(&cinfo);
    Create(cinfo.output_width, cinfo.output_height, bpp, CXIMAGE_FORMAT_JPG);

    // The profile is the decoding image's from here; the transfer hands it to the caller.
    pIccProfile = iccBlock;
    dwIccProfileSize = iccLength;
    bIccProfile = iccOk;

    if (!IsValid())
        refuse(state, GetLastError());

    if (m_exif.bValid) {
        const double f = m_exif.nUnit == 3 ? 2.54 : 1.0;
        SetXDPI(long(m_exif.xResolution * f));
        SetYDPI(long(m_exif.yResolution * f));
    } else if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2)) {
        const double f = cinfo.density_unit == 2 ? 2.54 : 1.0;
        SetXDPI(long(cinfo.X_density * f));
        SetYDPI(long(cinfo.Y_density * f));
    }

    if (cinfo.quantize_colors) {
        const int n = std::min(cinfo.actual_number_of_colors, 256);
        RGBQUAD pal[256] = {};
        for (int i = 0; i < n; ++i) {
            if (outComponents == 1) {
                const uint8_t v = cinfo.colormap[0][i];
                pal[i] = RGBQUAD{v, v, v, 0};
            } else {
                pal[i] = RGBQUAD{cinfo.colormap[2][i], cinfo.colormap[1][i], cinfo.colormap[0][i], 0};
            }
        }
        SetPalette(pal, 256);
    } else if (outComponents == 1) {
        SetGrayPalette();
    }

    if (outComponents == 4 && !cinfo.quantize_colors) {
        state.cmykRow = static_cast<uint8_t *>(std::malloc(size_t(cinfo.output_width) * 4));
        if (!state.cmykRow)
            ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    const uint32_t height = cinfo.output_height, width = cinfo.output_width;
    while (cinfo.output_scanline < height) {
        if (IsCancelled())
            refuse(state, "cancelled");
        uint8_t *dst = GetBits(height - 1 - cinfo.output_scanline);
        if (state.cmykRow) {
            JSAMPROW row = state.cmykRow;
            jpeg_read_scanlines(&cinfo, &row, 1);
            // Adobe writes CMYK inverted (255 = no ink); other writers store ink amounts.
            const bool inverted = cinfo.saw_Adobe_marker;
            const uint8_t *s = state.cmykRow;
            for (uint32_t x = 0; x < width; ++x, s += 4, dst += 3) {
                const unsigned c = inverted ? s[0] : 255u - s[0], m = inverted ? s[1] : 255u - s[1];
                const unsigned y = inverted ? s[2] : 255u - s[2], k = inverted ? s[3] : 255u - s[3];
                dst[0] = uint8_t(y * k / 255);
                dst[1] = uint8_t(m * k / 255);
                dst[2] = uint8_t(c * k / 255);
            }
        } else {
            JSAMPROW row = dst;
            jpeg_read_scanlines(&cinfo, &row, 1);
            if (swapRedBlue)
                RGBtoBGR(dst, int(width) * 3);
        }
    }
    jpeg_finish_decompress(&cinfo);
    const int components = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    std::free(state.cmykRow);
    SetJpegComponents(components);
    return true;
}
