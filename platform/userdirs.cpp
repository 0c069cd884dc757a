#include "platform/userdirs.h"

#include "platform/names.h"

#include <QDir>

#include <cstdlib>

namespace platform {

QString homeFolder()
{
    const char *home = std::getenv("HOME");
    if (!home || !home[0])
        return QDir::homePath();
    QString folder = fromNativeName(QByteArray(home));
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString configHome()
{
    // XDG base directories must be absolute: a relative value is invalid and is ignored.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return withTrailingSlash(fromNativeName(QByteArray(xdg)));
    return withTrailingSlash(joinPath(homeFolder(), QStringLiteral(".config")));
}

} // namespace platform
