#include "panels/destinationcheck.h"

#include "panels/listdoubleclick.h"

#include "platform/resolvedpath.h"

namespace {

DestVerdict compare(const QString &source, const QString &destination, const QString &resolvedSource,
                    const QString &resolvedDestination)
{
    if (source == destination || resolvedSource == resolvedDestination)
        return DestVerdict::Same;
    const auto inside = [](const QString &s, const QString &d) { return d.size() > s.size() && d.startsWith(s); };
    if (inside(source, destination) || inside(resolvedSource, resolvedDestination))
        return DestVerdict::Inside;
    return DestVerdict::None;
}

} // namespace

DestVerdict CheckDestination(const QString &currentFolder, const FileRecordArray &selection, const QString &destination)
{
    const QString resolvedCurrent = platform::resolvedFolder(currentFolder);
    const QString resolvedDestination = platform::resolvedFolder(destination, currentFolder);
    const DestVerdict self = compare(currentFolder, destination, resolvedCurrent, resolvedDestination);
    if (selection.isEmpty()) {
        // Into the folder it lies in, the folder would land on itself: a tree folder dropped on its
        // own parent is let go as quietly as one dropped on itself.
        const QString parent = ParentFolderOf(currentFolder, QString());
        if (self == DestVerdict::None && destination.startsWith(u'/')
            && (parent == destination || platform::resolvedFolder(parent) == resolvedDestination))
            return DestVerdict::Same;
        return self;
    }
    // Files copied or moved into their own folder would land on themselves.
    DestVerdict verdict = self == DestVerdict::Same ? DestVerdict::Same : DestVerdict::None;
    for (const tagLSFILNFO &record : selection) {
        if (!record.bIsDir)
            continue;
        // Resolving stops at the folders: a selected link is copied as a link, so its target
        // says nothing about where the copy lands.
        const QString tail = record.strName + u'/';
        const DestVerdict v = compare(currentFolder + tail, destination + tail, resolvedCurrent + tail,
                                      resolvedDestination + tail);
        if (v != DestVerdict::None)
            verdict = v;
    }
    return verdict;
}
