// Pictures for the viewer tests, made at run time: JPEG, PNG and TIFF files through the imaging
// tests' writers, EXIF and IPTC written into them with Exiv2, colour profiles made with Little CMS, and
// a raw-like TIFF container that carries JPEG previews.
#pragma once

#include "platform/imagefixtures.h"

#include <QFile>
#include <QString>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <cstring>
#include <functional>
#include <vector>

namespace viewerfixtures {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Opens the file with Exiv2, lets edit() change its metadata, and writes it back.
inline void editMetadata(const QString &path, const std::function<void(Exiv2::Image &)> &edit)
{
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
}

inline QByteArray saveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

inline void describe(cmsHPROFILE profile, const char *description)
{
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "eng", "USA", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

// A matrix-shaper RGB profile of those primaries, a D65 white and one gamma for all three channels.
inline cmsHPROFILE openRgbProfile(const cmsCIExyYTRIPLE &primaries, double gamma, const char *description)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsToneCurve *curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    describe(profile, description);
    return profile;
}

// Primaries far outside sRGB's (close to the widest camera spaces), with a gamma of 1.8, so that a
// conversion from or to it changes every saturated colour visibly.
inline cmsHPROFILE openWideProfile()
{
    return openRgbProfile({{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}}, 1.8,
                          "Test Wide Gamut RGB");
}

inline QByteArray wideProfile()
{
    cmsHPROFILE p = openWideProfile();
    const QByteArray bytes = saveProfile(p);
    cmsCloseProfile(p);
    return bytes;
}

// Little CMS's own sRGB, but described as the name a vendor gives it.
inline QByteArray srgbProfile(const char *description = "sRGB IEC61966-2.1")
{
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    describe(p, description);
    const QByteArray bytes = saveProfile(p);
    cmsCloseProfile(p);
    return bytes;
}

// A JPEG of the imaging tests' pattern with an embedded profile in one APP2 chunk, when given.
inline QByteArray jpegWithProfile(int w, int h, const QByteArray &profile, int components = 3)
{
    fixtures::JpegOptions o;
    o.components = components;
    if (!profile.isEmpty())
        o.app2.push_back(fixtures::iccChunk(1, 1, profile));
    return fixtures::jpeg(w, h, o);
}

// A JPEG whose frame header claims 65520 x 65520 pixels, more than the kit takes: its metadata
// reads, its pixels never do.
inline QByteArray jpegLargerThanTheKitTakes()
{
    QByteArray bytes = fixtures::jpeg(40, 30);
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    if (sof > 0) {
        bytes[sof + 5] = bytes[sof + 7] = char(0xFF);
        bytes[sof + 6] = bytes[sof + 8] = char(0xF0);
    }
    return bytes;
}

// A little-endian TIFF like a camera raw file: a small grey strip image in IFD0, and one JPEG
// preview referenced from IFD0 and another from IFD1, as cameras store their previews.
inline QByteArray rawContainer(int w, int h, const QByteArray &preview0, const QByteArray &preview1)
{
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    QByteArray b("II*\0", 4);
    auto put16 = [&](QByteArray &o, uint32_t v) { o.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](QByteArray &o, uint32_t v) { put16(o, v & 0xFFFF); put16(o, v >> 16); };
    auto ifdSize = [](int n) { return uint32_t(2 + n * 12 + 4); };
    const int n0 = preview0.isEmpty() ? 8 : 10;
    const int n1 = preview1.isEmpty() ? 0 : 3;
    const uint32_t ifd0 = 8;
    const uint32_t ifd1 = ifd0 + ifdSize(n0);
    const uint32_t strip = ifd1 + (n1 ? ifdSize(n1) : 0);
    const uint32_t stripBytes = uint32_t(w * h);
    const uint32_t p0 = strip + stripBytes;
    const uint32_t p1 = p0 + uint32_t(preview0.size());
    put32(b, ifd0);
    auto writeIfd = [&](const std::vector<Entry> &entries, uint32_t next) {
        put16(b, uint32_t(entries.size()));
        for (const Entry &e : entries) {
            put16(b, e.tag); put16(b, e.type); put32(b, e.count);
            if (e.type == 3) { put16(b, e.value); put16(b, 0); } else put32(b, e.value);
        }
        put32(b, next);
    };
    std::vector<Entry> e0 = {
        {256, 4, 1, uint32_t(w)}, {257, 4, 1, uint32_t(h)}, {258, 3, 1, 8}, {259, 3, 1, 1},
        {262, 3, 1, 1}, {273, 4, 1, strip}, {277, 3, 1, 1}, {279, 4, 1, stripBytes},
    };
    if (!preview0.isEmpty()) {
        e0.push_back({513, 4, 1, p0});
        e0.push_back({514, 4, 1, uint32_t(preview0.size())});
    }
    writeIfd(e0, n1 ? ifd1 : 0);
    if (n1)
        writeIfd({{259, 3, 1, 6}, {513, 4, 1, p1}, {514, 4, 1, uint32_t(preview1.size())}}, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.append(char((x * 255) / std::max(1, w - 1)));
    b.append(preview0).append(preview1);
    return b;
}

// A minimal DNG as cameras write it: one IFD0 with w x h 16-bit samples of an RGGB colour filter
// (every sample the same value), the DNG version, colour matrix and neutral, and, when given, a JPEG
// preview referenced from IFD1, where cameras put their thumbnails.
inline QByteArray dng(int w, int h, uint16_t sample, const QByteArray &preview = {})
{
    struct Entry { uint16_t tag, type; uint32_t count; QByteArray data; };
    auto le16 = [](uint32_t v) { return QByteArray().append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    auto shorts = [&](std::initializer_list<uint32_t> v) { QByteArray b; for (uint32_t x : v) b += le16(x); return b; };
    auto longs = [&](std::initializer_list<uint32_t> v) { QByteArray b; for (uint32_t x : v) b += le32(x); return b; };
    auto text = [](const char *t) { return QByteArray(t, qsizetype(std::strlen(t) + 1)); };
    const uint32_t pixelBytes = uint32_t(w * h * 2);
    std::vector<Entry> e = {
        {254, 4, 1, longs({0})}, {256, 4, 1, longs({uint32_t(w)})}, {257, 4, 1, longs({uint32_t(h)})},
        {258, 3, 1, shorts({16})}, {259, 3, 1, shorts({1})}, {262, 3, 1, shorts({32803})},
        {271, 2, 8, text("Dovrane")}, {272, 2, 5, text("Test")}, {273, 4, 1, {}}, {277, 3, 1, shorts({1})},
        {278, 4, 1, longs({uint32_t(h)})}, {279, 4, 1, longs({pixelBytes})}, {284, 3, 1, shorts({1})},
    };
    const QByteArray matrix = longs({10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000});
    const std::vector<Entry> dngTags = {
        {33421, 3, 2, shorts({2, 2})}, {33422, 1, 4, QByteArray("\0\1\1\2", 4)}, {50706, 1, 4, QByteArray("\1\4\0\0", 4)},
        {50707, 1, 4, QByteArray("\1\1\0\0", 4)}, {50708, 2, 13, text("Dovrane Test")}, {50721, 10, 9, matrix},
        {50728, 5, 3, longs({1, 1, 1, 1, 1, 1})}, {50778, 3, 1, shorts({21})},
    };
    e.insert(e.end(), dngTags.begin(), dngTags.end());
    // Layout: header, IFD0, IFD1 (with a preview), the out-of-line values, the samples, the preview.
    const uint32_t ifdSize = uint32_t(2 + e.size() * 12 + 4);
    const uint32_t ifd1Size = preview.isEmpty() ? 0 : 2 + 3 * 12 + 4;
    uint32_t extra = 8 + ifdSize + ifd1Size;
    uint32_t dataSize = 0;
    for (const Entry &x : e)
        if (x.data.size() > 4)
            dataSize += uint32_t((x.data.size() + 1) & ~1);
    const uint32_t pixels = extra + dataSize;
    const uint32_t previewAt = pixels + pixelBytes;
    QByteArray b("II*\0", 4);
    b += le32(8);
    b += le16(uint32_t(e.size()));
    QByteArray outOfLine;
    for (Entry &x : e) {
        if (x.tag == 273)
            x.data = longs({pixels});
        b += le16(x.tag) + le16(x.type) + le32(x.count);
        if (x.data.size() > 4) {
            b += le32(extra + uint32_t(outOfLine.size()));
            outOfLine += x.data;
            if (outOfLine.size() % 2)
                outOfLine += '\0';
        } else {
            b += x.data + QByteArray(4 - x.data.size(), '\0');
        }
    }
    b += le32(ifd1Size ? 8 + ifdSize : 0);
    if (ifd1Size) {
        b += le16(3);
        b += le16(259) + le16(3) + le32(1) + le16(6) + le16(0);
        b += le16(513) + le16(4) + le32(1) + le32(previewAt);
        b += le16(514) + le16(4) + le32(1) + le32(uint32_t(preview.size()));
        b += le32(0);
    }
    b += outOfLine;
    for (int i = 0; i < w * h; ++i)
        b += le16(sample);
    return b + preview;
}

} // namespace viewerfixtures
