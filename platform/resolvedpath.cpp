/*
 * Turns a path into one comparable folder string: realpath() resolves the longest prefix that
 * exists, and the remaining components are applied to the result as text.
 */
#include "platform/resolvedpath.h"

#include "platform/names.h"

#include <QStringList>

#include <climits>
#include <cstdlib>

namespace platform {

QString resolvedFolder(const QString &path, const QString &base)
{
    QString absolute = path;
    if (!absolute.startsWith(u'/'))
        absolute = withTrailingSlash(base.isEmpty() ? QStringLiteral("/") : base) + absolute;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    // The longest leading part that exists is resolved by the kernel; the rest is applied to it
    // component by component.
    QStringList resolved;
    qsizetype used = 0;
    // Tries the whole path first, then drops one component at a time, down to "/" itself. With
    // /a/link pointing to /b and no "new" in it, "/a/link/new/../x" resolves at n = 2 to /b; then
    // "new", ".." and "x" give "/b/x/".
    for (qsizetype n = parts.size(); n >= 0; --n) {
        const QByteArray prefix = toNativeName(u'/' + parts.mid(0, n).join(u'/'));
        char buffer[PATH_MAX];
        if (realpath(prefix.constData(), buffer)) {
            resolved = fromNativeName(QByteArray(buffer)).split(u'/', Qt::SkipEmptyParts);
            used = n;
            break;
        }
    }
    for (qsizetype i = used; i < parts.size(); ++i) {
        if (parts[i] == u".")
            continue;
        if (parts[i] == u"..") {
            // A ".." at the root stays at the root, as it does in the kernel.
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        resolved << parts[i];
    }
    return resolved.isEmpty() ? QStringLiteral("/") : u'/' + resolved.join(u'/') + u'/';
}

} // namespace platform
