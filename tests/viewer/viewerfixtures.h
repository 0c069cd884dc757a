// Pictures for the viewer tests, made at run time: JPEG, PNG and TIFF files through the imaging
// tests' writers, EXIF and IPTC written into them with Exiv2, colour profiles made with Little CMS, and
// a raw-like TIFF container that carries JPEG previews.
#pragma once

#include "platform/imagefixtures.h"

#include <QFile>
#include <QString>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <functional>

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

} // namespace viewerfixtures
