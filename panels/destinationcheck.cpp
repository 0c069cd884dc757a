/*
 * Compares folder paths as text, in their given and their resolved form, and a hit in either form
 * counts. CheckDestination resolves both folders once, then hands compare one pair for the current
 * folder or one pair for each selected folder.
 */
#include "panels/destinationcheck.h"

#include "platform/resolvedpath.h"

namespace {

DestVerdict compare(const QString &source, const QString &destination, const QString &resolvedSource,
                    const QString &resolvedDestination)
{
    if (source == destination || resolvedSource == resolvedDestination)
        return DestVerdict::Same;
    // The slash that ends s keeps siblings apart: /v/ab/ does not start with /v/a/.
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
    if (selection.isEmpty())
        return compare(currentFolder, destination, resolvedCurrent, resolvedDestination);
    DestVerdict verdict = DestVerdict::None;
    for (const tagLSFILNFO &record : selection) {
        if (!record.bIsDir)
            continue;
        // Resolving stops at the folders: a selected link is copied as a link, so its target
        // says nothing about where the copy lands.
        const QString tail = record.strName + u'/';
        // Copying b from /v/a/ to /v/a/b/ compares /v/a/b/ with /v/a/b/b/ and gives Inside.
        const DestVerdict v = compare(currentFolder + tail, destination + tail, resolvedCurrent + tail,
                                      resolvedDestination + tail);
        // A later folder that gives None must not clear an earlier hit.
        if (v != DestVerdict::None)
            verdict = v;
    }
    return verdict;
}
