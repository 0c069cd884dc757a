/*
 * Settles the destination once, at construction, and builds the target paths from it by joining
 * strings; the check for an existing folder is made only there.
 */
#include "fileops/ccopytarget.h"

#include "platform/fileio.h"
#include "platform/names.h"

CCopyTarget::CCopyTarget(const QString &sourceFolder, const QString &destination, qsizetype itemCount)
    : m_strSource(sourceFolder), m_strDestination(destination), m_nItems(itemCount),
      m_bAbsolute(destination.startsWith(u'/'))
{
    // Without the added slash, a.txt copied into the folder /data/old would become /data/olda.txt.
    if (m_bAbsolute && !m_strDestination.endsWith(u'/') && platform::isFolder(m_strDestination))
        m_strDestination += u'/';
}

QString CCopyTarget::OfFolder(bool volumeRoot) const
{
    const QString self = platform::withoutTrailingSlash(m_strSource);
    if (m_bAbsolute)
        return volumeRoot ? m_strDestination : m_strDestination + self.mid(self.lastIndexOf(u'/') + 1);
    return (volumeRoot ? m_strSource : self.left(self.lastIndexOf(u'/') + 1)) + m_strDestination;
}

QString CCopyTarget::Base() const
{
    return MakesFolder() ? m_strSource + m_strDestination + u'/' : m_strDestination;
}

QString CCopyTarget::OfItem(const QString &name) const
{
    // From /home/, the destination new gives /home/new for a single item, but /home/new/a.txt for
    // a.txt among several.
    return !m_bAbsolute && m_nItems == 1 ? m_strSource + m_strDestination : Base() + name;
}
