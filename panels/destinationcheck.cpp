#include "panels/destinationcheck.h"

#include "fileops/cvolumeroots.h"
#include "platform/fileio.h"
#include "platform/names.h"
#include "platform/resolvedpath.h"

namespace {

// The folder that holds a folder, with its final '/'.
QString parentFolder(const QString &folder)
{
    const QString p = platform::withoutTrailingSlash(folder);
    return p.left(p.lastIndexOf(u'/') + 1);
}

// A volume root has no folder above it, so the copy engine puts a relative destination of the
// folder itself within it; this is the engine's test of a root.
bool isVolumeRoot(const QString &folder)
{
    const QString self = platform::withoutTrailingSlash(folder);
    if (self == u"/")
        return true;
    CVolumeRoots roots;
    roots.Load();
    if (roots.IsVolumeRootPath(folder))
        return true;
    platform::FileInfo info;
    platform::fileInfo(self, info);
    return info.isDir && roots.IsVolumeRoot(info.device, info.inode);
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

// Each target is where the copy engine puts the item: an absolute destination is a prefix of the
// item names (an existing folder named without its final '/' gets one); a relative one names the
// copy beside its source, or a new folder of the current folder that takes several items.
DestVerdict CheckDestination(const QString &currentFolder, const FileRecordArray &selection, const QString &destination)
{
    QString dest = destination;
    const bool absolute = dest.startsWith(u'/');
    if (absolute && !dest.endsWith(u'/') && platform::isFolder(dest))
        dest += u'/';
    const QString resolvedCurrent = platform::resolvedFolder(currentFolder);
    if (selection.isEmpty()) {
        // An absolute destination is the folder that the current folder goes into, compared itself;
        // a relative one names the copy beside the current folder.
        const QString target = absolute ? dest : (isVolumeRoot(currentFolder) ? currentFolder : parentFolder(currentFolder)) + dest;
        return compare(currentFolder, resolvedCurrent, target);
    }
    const QString base = absolute ? dest : currentFolder + dest + u'/';
    DestVerdict verdict = DestVerdict::None;
    for (const tagLSFILNFO &record : selection) {
        if (!record.bIsDir)
            continue;
        // Resolving stops at the selected folders: a selected link is copied as a link, so its
        // target says nothing about where the copy lands.
        const QString tail = record.strName + u'/';
        const QString target = (!absolute && selection.size() == 1) ? currentFolder + dest : base + record.strName;
        const DestVerdict v = compare(currentFolder + tail, resolvedCurrent + tail, target);
        if (v != DestVerdict::None)
            verdict = v;
    }
    return verdict;
}
