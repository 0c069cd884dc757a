#include "panels/destinationcheck.h"

#include "fileops/ccopytarget.h"
#include "fileops/cvolumeroots.h"
#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/resolvedpath.h"

namespace {

// A volume root has no folder above it, so the copy engine puts a relative destination of the
// folder itself within it.
bool isVolumeRoot(const QString &folder)
{
    CVolumeRoots roots;
    roots.Load();
    platform::FileInfo info;
    platform::fileInfo(platform::withoutTrailingSlash(folder), info);
    return roots.IsRootFolder(folder, info);
}

// A source folder against the folder its copy would be, both as written and as resolved; the
// source comes resolved by the caller.
DestVerdict compare(const QString &source, const QString &resolvedSource, const QString &target)
{
    const QString t = platform::withTrailingSlash(target);
    const QString resolvedTarget = platform::resolvedFolder(t);
    if (source == t || resolvedSource == resolvedTarget)
        return DestVerdict::Same;
    const auto inside = [](const QString &outer, const QString &inner) {
        return inner.size() > outer.size() && inner.startsWith(outer);
    };
    if (inside(source, t) || inside(resolvedSource, resolvedTarget))
        return DestVerdict::Inside;
    return DestVerdict::None;
}

} // namespace

// Each target is where the copy engine puts the item.
DestVerdict CheckDestination(const QString &currentFolder, const FileRecordArray &selection, const QString &destination)
{
    const CCopyTarget place(currentFolder, destination, selection.size());
    const QString resolvedCurrent = platform::resolvedFolder(currentFolder);
    if (selection.isEmpty()) {
        // An absolute destination is the folder that the current folder goes into, compared itself;
        // a relative one names the copy beside the current folder.
        const QString target = place.IsAbsolute() ? place.Destination() : place.OfFolder(isVolumeRoot(currentFolder));
        return compare(currentFolder, resolvedCurrent, target);
    }
    DestVerdict verdict = DestVerdict::None;
    for (const tagLSFILNFO &record : selection) {
        if (!record.bIsDir)
            continue;
        // Resolving stops at the selected folders: a selected link is copied as a link, so its
        // target says nothing about where the copy lands.
        const QString tail = record.strName + u'/';
        const DestVerdict v = compare(currentFolder + tail, resolvedCurrent + tail, place.OfItem(record.strName));
        if (v != DestVerdict::None)
            verdict = v;
    }
    return verdict;
}
