// CCopyTarget: where a copy or move puts what it is given, the one rule that the engine follows and
// that the panel's destination check foresees, so that the check never refuses or lets through
// something other than what the copy would do.
// @see CFileOpEngine::TransferItems, CheckDestination
#pragma once

#include <QString>

class CCopyTarget
{
public:
    // `destination` as the user gave it: one that starts with '/' is a prefix of the names it takes,
    // any other names the copy beside its source.
    CCopyTarget(const QString &sourceFolder, const QString &destination, qsizetype itemCount);

    bool IsAbsolute() const { return m_bAbsolute; }
    // The destination as the copy uses it: an absolute one that names an existing folder without its
    // final '/' means into that folder, and gets the '/'.
    const QString &Destination() const { return m_strDestination; }

    // The source folder itself, copied with no items: into an absolute destination under its own
    // name (a volume root's content into the destination itself), or beside itself under a relative
    // name; a volume root has no folder above it, so a relative name lies within it.
    QString OfFolder(bool volumeRoot) const;
    // A relative destination of several items is a new folder of the source folder that takes them.
    bool MakesFolder() const { return !m_bAbsolute && m_nItems > 1; }
    // The folder that holds the items' copies (made first when MakesFolder()), or the prefix of their
    // names.
    QString Base() const;
    // One of the items, by its name in the source folder: one item under a relative destination is
    // the copy's new name.
    QString OfItem(const QString &name) const;

private:
    QString m_strSource;
    QString m_strDestination;
    qsizetype m_nItems;
    bool m_bAbsolute;
};
