/*
 * Finds the monitor's colour profile and keeps it on disk so that callers can work with a path.
 * monitorProfilePath asks the hook first, then reads the X root window property, and falls back to
 * a generated sRGB file when the property is empty or its file cannot be written. Both files go to
 * the user's runtime folder, and static state remembers what this process has written, so repeated
 * calls normally write nothing.
 */
#include "platform/monitorprofile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtGui/qguiapplication_platform.h>

#include <lcms2.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

MonitorProfileHook &hook()
{
    static MonitorProfileHook h;
    return h;
}

// The runtime folder belongs to the user alone (mode 0700), so nobody else can swap the files.
QString runtimeFile(const QString &name)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return QString();
    return QDir(dir).filePath(name);
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader sees the
    // old profile or the new one, never a partial one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray readProperty(xcb_connection_t *conn)
{
    const xcb_setup_t *setup = xcb_get_setup(conn);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Only the first screen's root window is consulted.
    if (!screens.rem)
        return QByteArray();
    static const char name[] = "_ICC_PROFILE";
    // The 1 asks for the atom only if it already exists; when no client has ever named the
    // property, the answer is XCB_ATOM_NONE and no atom is created. sizeof name - 1 leaves out the
    // terminating zero. xcb replies are allocated with malloc, hence std::free as deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, sizeof name - 1, name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QByteArray();
    // The length is counted in 32-bit units; 64 MiB is far above any real profile.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, screens.data->root, atom->atom,
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, (64u << 20) / 4),
                               nullptr),
        &std::free);
    // Format 8 means the value is a plain sequence of bytes.
    if (!reply || reply->format != 8)
        return QByteArray();
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0)
        return QByteArray();
    // Copies the bytes, because the value points into the reply, which is freed on return.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

QString srgbProfilePath()
{
    static bool written = false;
    const QString path = runtimeFile(QStringLiteral("dovrane-srgb.icc"));
    if (path.isEmpty())
        return QString();
    // The flag starts false in each process, so a file left by an earlier run is replaced once;
    // after that it is rewritten only if it has disappeared.
    if (written && QFile::exists(path))
        return path;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first call, without a buffer, only reports the size needed; the second fills the buffer.
    if (srgb && cmsSaveProfileToMem(srgb, nullptr, &size) && size) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(srgb, bytes.data(), &size))
            bytes.clear();
    }
    if (srgb)
        cmsCloseProfile(srgb);
    if (bytes.isEmpty() || !writeWhole(path, bytes))
        return QString();
    written = true;
    return path;
}

} // namespace

QByteArray rootWindowIccProfile()
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        // This connection belongs to Qt and must not be closed here. An empty property ends the
        // search; the connection of our own below is not tried.
        if (xcb_connection_t *conn = x11->connection())
            return readProperty(conn);
    }
    // Off Qt's X11 platform (under Wayland, say) the X server of $DISPLAY may still publish the
    // profile; the offscreen and minimal platforms have no monitor at all.
    const QString platformName = QGuiApplication::platformName();
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal")
        || qEnvironmentVariableIsEmpty("DISPLAY"))
        return QByteArray();
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    QByteArray bytes;
    if (conn && !xcb_connection_has_error(conn))
        bytes = readProperty(conn);
    // A connection in the error state still has to be released.
    if (conn)
        xcb_disconnect(conn);
    return bytes;
}

QString monitorProfilePath()
{
    if (hook())
        return hook()();
    const QByteArray profile = rootWindowIccProfile();
    if (profile.isEmpty())
        return srgbProfilePath();
    // Written again only when the colour manager published another profile since the last time.
    static QByteArray saved;
    const QString path = runtimeFile(QStringLiteral("dovrane-monitor.icc"));
    if (path.isEmpty())
        return srgbProfilePath();
    // saved starts empty and profile is not empty here, so the first call always writes the file.
    if (profile == saved && QFile::exists(path))
        return path;
    if (!writeWhole(path, profile))
        return srgbProfilePath();
    // Remembered only after a successful write, so a failed one is tried again on the next call.
    saved = profile;
    return path;
}

void setMonitorProfileHook(MonitorProfileHook h)
{
    hook() = std::move(h);
}

} // namespace platform
