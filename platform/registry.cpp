/*
 * Keeps program settings in one INI file and packs a window's placement into bytes that can be
 * stored there. Each read or write opens its own QSettings on profilePath(), so no settings object
 * is shared between calls. WindowPlacement converts between its fields, a QRect and a fixed
 * little-endian layout.
 */
#include "platform/registry.h"

#include "platform/userdirs.h"

#include <QSettings>
#include <QtEndian>

#include <algorithm>

namespace platform {

QString profilePath()
{
    // No separator is added after configHome(), so its result has to end in '/'.
    return configHome() + QLatin1String(kProfileCompany) + u'/' + QLatin1String(kProfileApplication) +
           QStringLiteral(".conf");
}

namespace {

QString key(const QString &section, const QString &entry)
{
    return section + u'/' + entry;
}

bool writeValue(const QString &section, const QString &entry, const QVariant &value)
{
    QSettings settings(profilePath(), QSettings::IniFormat);
    settings.setValue(key(section, entry), value);
    // Writes the file now, so that the status below reflects this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QByteArray GetProfileBinary(const QString &section, const QString &entry)
{
    QSettings settings(profilePath(), QSettings::IniFormat);
    const QVariant v = settings.value(key(section, entry));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool WriteProfileBinary(const QString &section, const QString &entry, const QByteArray &value)
{
    return writeValue(section, entry, value);
}

int GetProfileInt(const QString &section, const QString &entry, int defaultValue)
{
    QSettings settings(profilePath(), QSettings::IniFormat);
    bool ok = false;
    const int v = settings.value(key(section, entry)).toInt(&ok);
    // A missing entry or text that is no number leaves ok false and yields the default; a stored 0
    // is returned as 0.
    return ok ? v : defaultValue;
}

bool WriteProfileInt(const QString &section, const QString &entry, int value)
{
    return writeValue(section, entry, value);
}

QRect WindowPlacement::normalRect() const
{
    static constexpr int32_t kFar = 1 << 28;
    // Limits each edge to 2^28 either way, so that a width or height is at most 2^29 and the
    // subtraction cannot overflow on extreme stored values.
    const auto cut = [](int32_t v) { return std::clamp(v, -kFar, kFar); };
    return QRect(cut(left), cut(top), cut(right) - cut(left), cut(bottom) - cut(top));
}

void WindowPlacement::setNormalRect(const QRect &r)
{
    left = r.x();
    top = r.y();
    // The right edge is exclusive, unlike QRect::right(): x 10 and width 100 store 110, and
    // normalRect() gets 100 back.
    right = r.x() + r.width();
    bottom = r.y() + r.height();
}

QByteArray WindowPlacement::encode() const
{
    // This order is the stored format, and decode() must match it. Eleven fields of four bytes
    // need kSize to be at least 44.
    const uint32_t fields[11] = {length, flags, showCmd,
                                 uint32_t(minX), uint32_t(minY), uint32_t(maxX), uint32_t(maxY),
                                 uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)};
    QByteArray bytes(kSize, '\0');
    for (int i = 0; i < 11; ++i)
        qToLittleEndian<uint32_t>(fields[i], bytes.data() + 4 * i);
    return bytes;
}

bool WindowPlacement::decode(const QByteArray &bytes)
{
    // Checked before any field is assigned, so a short value leaves the placement unchanged; extra
    // bytes are ignored.
    if (bytes.size() < kSize)
        return false;
    uint32_t f[11];
    for (int i = 0; i < 11; ++i)
        f[i] = qFromLittleEndian<uint32_t>(bytes.constData() + 4 * i);
    length = f[0];
    flags = f[1];
    showCmd = f[2];
    minX = int32_t(f[3]);
    minY = int32_t(f[4]);
    maxX = int32_t(f[5]);
    maxY = int32_t(f[6]);
    left = int32_t(f[7]);
    top = int32_t(f[8]);
    right = int32_t(f[9]);
    bottom = int32_t(f[10]);
    return true;
}

} // namespace platform
