// A desktop of the test's own, in a folder of its own, whose file manager is a stub (/bin/true): a
// start on a folder then always has a handler to report. GIO reads the handlers once per process,
// so a test sets this up before anything asks GIO.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace fixture {

inline bool useStubDesktop(const QString &folder)
{
    const QString share = folder + QStringLiteral("/share/");
    if (!QDir().mkpath(share + QStringLiteral("applications")))
        return false;
    qputenv("XDG_DATA_HOME", share.toUtf8());
    qputenv("XDG_DATA_DIRS", (folder + QStringLiteral("/nothing")).toUtf8());
    qputenv("XDG_CONFIG_HOME", share.toUtf8());
    qputenv("XDG_CONFIG_DIRS", (folder + QStringLiteral("/nothing")).toUtf8());
    QFile entry(share + QStringLiteral("applications/stubfm.desktop"));
    if (!entry.open(QIODevice::WriteOnly)
        || entry.write("[Desktop Entry]\nType=Application\nName=Stub\nExec=/bin/true %U\nMimeType=inode/directory;\n") < 0)
        return false;
    entry.close();
    QFile apps(share + QStringLiteral("mimeapps.list"));
    return apps.open(QIODevice::WriteOnly) && apps.write("[Default Applications]\ninode/directory=stubfm.desktop\n") > 0;
}

} // namespace fixture
