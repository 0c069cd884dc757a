/*
 * Converts file names between the kernel's bytes and UTF-16 text, and compares and joins such
 * names. Decoding walks the bytes one UTF-8 sequence at a time and hides each undecodable byte in
 * a lone low surrogate. Encoding looks for those surrogates and emits the byte again, so the two
 * directions must agree on the range U+DC80 to U+DCFF. The comparisons fold A-Z one code unit at a
 * time, and no function here keeps state between calls.
 */
#include "platform/names.h"

namespace platform {

namespace {

// Length of the valid UTF-8 sequence at p (1 to 4), or 0 when the bytes there are not one.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
int utf8SequenceLength(const unsigned char *p, qsizetype left, char32_t *out)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    int n;
    char32_t cp;
    // Smallest code point that needs a sequence of this length. C0 AF decodes to 0x2F, below the
    // 0x80 of two-byte forms, and is refused as overlong.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a name cut off in
    // mid-sequence.
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *out = cp;
    return n;
}

} // namespace

QString fromNativeName(const char *bytes, qsizetype length)
{
    QString out;
    out.reserve(length);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < length) {
        char32_t cp;
        const int n = utf8SequenceLength(p + i, length - i, &cp);
        if (n == 0) {
            // One byte is consumed, not the whole failed sequence, so a valid character right
            // after it still decodes: 61 E9 62 becomes 'a', U+DCE9, 'b'.
            out.append(QChar(char16_t(0xDC00 + p[i])));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += n;
    }
    return out;
}

QString fromNativeName(const QByteArray &bytes)
{
    return fromNativeName(bytes.constData(), bytes.size());
}

QByteArray toNativeName(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    const char16_t *u = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    auto put = [&out](char32_t cp) {
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        // Pairs are tested first: the low half of a real pair can itself lie in DC80..DCFF and
        // would otherwise be written as a raw byte.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            put(QChar::surrogateToUcs4(c, u[i + 1]));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A lone surrogate that stands for a byte that was not UTF-8 (only 0x80..0xFF can be:
            // bytes below 0x80 are always valid UTF-8).
            out.append(char(c - 0xDC00));
        } else if (QChar::isSurrogate(c)) {
            put(0xFFFD); // a lone surrogate that no listing produced: not representable as a name
        } else {
            put(c);
        }
    }
    return out;
}

char16_t foldAZ(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

QString foldAZ(const QString &text)
{
    QString out = text;
    // The non-const data() detaches the copy, so folding in place leaves the caller's string
    // alone.
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0, n = out.size(); i < n; ++i)
        d[i] = foldAZ(d[i]);
    return out;
}

int compareFoldedAZ(const QString &a, const QString &b)
{
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.utf16());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.utf16());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = foldAZ(pa[i]);
        const char16_t cb = foldAZ(pb[i]);
        // Folding comes before ordering, so '_' (0x5F) sorts before 'B', which counts as 'b'
        // (0x62).
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsFoldedAZ(const QString &a, const QString &b)
{
    // Folding never changes the length, so differing sizes settle it without a scan.
    return a.size() == b.size() && compareFoldedAZ(a, b) == 0;
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    // Drops one slash when both sides have one: "a/" and "/b" give "a/b".
    if (folder.endsWith(u'/'))
        return name.startsWith(u'/') ? folder + name.mid(1) : folder + name;
    return name.startsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace platform
