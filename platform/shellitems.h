// The desktop's side of a file item: the applications that open its type, starting one of them on
// files, moving items to the trash, and file lists on the clipboard as other file managers read them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

namespace platform {

// One application that can open a file type.
struct ApplicationEntry
{
    QString id;       // the desktop entry id ("org.example.Editor.desktop")
    QString name;     // the name to show
    QString iconName; // an icon-theme name, may be empty
};

// Where the applications come from. The desktop's (GIO's) by default; tests put a fake in its place.
class ApplicationProvider
{
public:
    virtual ~ApplicationProvider() = default;
    // The applications registered for the type of the item at path, the default one first.
    virtual QList<ApplicationEntry> applicationsFor(const QString &path) = 0;
    // Starts the application on the items; the paths reach it as whole arguments or URIs, never
    // through a shell. False when it could not be started.
    virtual bool launch(const QString &applicationId, const QStringList &paths) = 0;
    // Moves the item to the desktop's trash; on failure false and the reason in error.
    virtual bool moveToTrash(const QString &path, QString &error) = 0;
};

ApplicationProvider &applicationProvider();
// Replaces the provider (not owned); null puts the desktop's back.
void setApplicationProvider(ApplicationProvider *provider);

// True when something (a file, folder or link, even a dangling one) exists at path.
bool itemExists(const QString &path);

// A file URI of a path, its bytes percent-encoded as they are (names that are not UTF-8 included).
QString fileUri(const QString &path);

// Clipboard contents for a cut or copy of the items: text/uri-list, the GNOME file managers' own
// x-special/gnome-copied-files ("copy" or "cut", then one URI a line), the KDE cut flag, and the
// paths as plain text. The caller owns the result (QClipboard::setMimeData takes it).
QMimeData *fileListMimeData(const QStringList &paths, bool cut);

} // namespace platform
