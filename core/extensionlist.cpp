#include "core/extensionlist.h"

#include "platform/names.h"

QString FileExtensionOf(const QString &nameOrPath)
{
    const qsizetype slash = nameOrPath.lastIndexOf(u'/');
    const qsizetype dot = nameOrPath.lastIndexOf(u'.');
    if (dot < 0 || dot < slash || dot + 1 == nameOrPath.size())
        return QString();
    return platform::foldAZ(nameOrPath.mid(dot));
}

bool ExtensionInList(const QString &nameOrPath, const QString &list)
{
    const QString extension = FileExtensionOf(nameOrPath);
    if (extension.isEmpty())
        return false;
    // The extension holds exactly one dot, at its start; so it is an entry when it stands in the list
    // at a dot and is followed by another dot or the end.
    for (qsizetype at = list.indexOf(extension); at >= 0; at = list.indexOf(extension, at + 1)) {
        const qsizetype end = at + extension.size();
        if (end == list.size() || list[end] == u'.')
            return true;
    }
    return false;
}
