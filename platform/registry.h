// The registry profile of the program: a QSettings file in place of the Windows registry key
// Software\Brenwick\Dovrane, and the 44-byte WINDOWPLACEMENT the main window keeps there.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>

namespace platform {

// The profile's key names, which are also the application's organisation and application names.
inline constexpr char kProfileCompany[] = "Brenwick";
inline constexpr char kProfileApplication[] = "Dovrane";

// The profile file, $XDG_CONFIG_HOME/Brenwick/Dovrane.conf (~/.config when XDG_CONFIG_HOME is unset or
// not absolute). Nothing is created until a value is written.
QString profilePath();

// The profile functions: values live in a section (a QSettings group). The readers never create the
// file; the writers return false when the file cannot be written.
QByteArray GetProfileBinary(const QString &section, const QString &entry);
bool WriteProfileBinary(const QString &section, const QString &entry, const QByteArray &value);
int GetProfileInt(const QString &section, const QString &entry, int defaultValue);
bool WriteProfileInt(const QString &section, const QString &entry, int value);

// WINDOWPLACEMENT flags and show commands, with their Windows values.
constexpr uint32_t WPF_RESTORETOMAXIMIZED = 2;
constexpr uint32_t SW_SHOWNORMAL = 1;
constexpr uint32_t SW_SHOWMINIMIZED = 2;
constexpr uint32_t SW_SHOWMAXIMIZED = 3;

// A window placement as Windows lays it out: eleven little-endian 32-bit fields, 44 bytes.
struct WindowPlacement
{
    static constexpr int kSize = 44;

    uint32_t length = kSize;
    uint32_t flags = 0;
    uint32_t showCmd = SW_SHOWNORMAL;
    int32_t minX = -1, minY = -1; // position when minimised
    int32_t maxX = -1, maxY = -1; // position when maximised
    // The normal (restored) rectangle; right and bottom lie just outside it, as in a Windows RECT.
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    // The normal rectangle as a QRect. The profile is a text file that a user or a crash can damage:
    // edges far beyond any screen are cut first, so that no size or edge overflows.
    QRect normalRect() const;
    void setNormalRect(const QRect &r);

    QByteArray encode() const;
    // Reads the first 44 bytes; false (and nothing changed) when fewer are given.
    bool decode(const QByteArray &bytes);
};

} // namespace platform
