/*
 * Tests a name against the rules in turn and returns the message of the first one broken, so only
 * one problem is reported at a time.
 */
#include "fileops/newname.h"

QString NewNameError(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a name.");
    if (name == u"." || name == u"..")
        return QStringLiteral("The name \"%1\" is not allowed.").arg(name);
    if (name.contains(u'/'))
        return QStringLiteral("A name cannot contain the character \"/\".");
    if (name.contains(QChar(0)))
        return QStringLiteral("A name cannot contain a zero character.");
    return QString();
}
