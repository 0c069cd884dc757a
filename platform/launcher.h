// Starting other programs: from an argument list, detached, never through a shell; and the desktop's
// own handlers (default application of a file type, file manager, network browser, settings program)
// through GIO. Results are ignored: the caller reports nothing when a start fails.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Starts program with exactly these arguments, each one argv entry, in workingDir (the current folder
// when empty). A program named without a folder is looked up on PATH; one that cannot be found
// starts nothing.
void startDetached(const QString &program, const QStringList &arguments, const QString &workingDir = {});

// Opens a file with the default application for its type; an executable file is run itself, in its
// own folder.
void openWithDefaultApp(const QString &path);
// The same, started in workingDir (the program's current folder when empty).
void openWithDefaultApp(const QString &path, const QString &workingDir);
// Shows a folder in the desktop's file manager (the default handler for inode/directory).
void openFolder(const QString &folder);
// Shows the desktop's network browser (the network:/// location); nothing when none is installed.
void openNetworkLocation();
// Starts the desktop application of the desktop entry id ("org.example.Editor.desktop") on the files,
// as the desktop would: its field codes filled with one argument per file, no shell. False when there
// is no such application or it could not be started.
bool launchApplication(const QString &desktopId, const QStringList &paths);
// Starts the first desktop settings program found on PATH (settingsPrograms(), in that order).
void openControlPanel();
QStringList settingsPrograms();

// Tests install a hook to see what would start: while one is set, every start above calls it with
// the program and its arguments instead of starting anything. For the desktop handlers the program
// is the handler's executable and the one argument is the URI it would get. An empty function
// restores real starts.
struct LaunchRecord
{
    QString program;
    QStringList arguments;
    QString workingDir;
};
using LaunchHook = std::function<void(const LaunchRecord &)>;
void setLaunchHook(LaunchHook hook);

} // namespace platform
