// FolderPath: the folders a walk is in, from its top down to where it is now, of which only a few are
// kept open, whatever the limit of open files: a tree thousands of levels deep would otherwise need a
// descriptor for each level. Going into a folder beyond the budget closes the one farthest up (the top
// stays open: it may have been reached by a path, the others each in its parent by name). Coming back
// to a closed one opens it again the way the walk comes up, by the ".." of the folder below it while
// that is open, or else in its parent by name, the parent itself opened again first when need be;
// either way only as the very folder it was (device and inode), never one put in its place meanwhile.
#pragma once

#include "platform/fileio.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace platform {

class FolderPath
{
public:
    // Enough open folders that a walk seldom opens one again; few enough that the walks of a copy (its
    // source and its target) and its helpers stay far within the usual limit of 1,024 open files, and
    // within 256.
    static constexpr size_t kBudget = 32;

    explicit FolderPath(size_t budget = kBudget);
    FolderPath(const FolderPath &) = delete;
    FolderPath &operator=(const FolderPath &) = delete;

    // The walk goes into `folder` (open, or not when it could not be opened or made), named `name` in
    // the folder it went into before; the first is its top. The folder must stay until left.
    void enter(Folder &folder, const QByteArray &name);
    // The walk leaves the folder it went into last.
    void leave();
    // Opens again the folder gone into `up` steps before the last one (0: the last, where the walk is),
    // when the budget closed it: 0, or why it could not be opened (kErrorFolderReplaced when another
    // folder has its name); 0 also for a folder that was never open, whose own failure stands. On a
    // failure `failedUp`, when given, gets how many steps before the last one lies the folder that
    // could not be opened: the one asked for, or one farther up that it is reached through.
    int reopen(size_t up = 0, size_t *failedUp = nullptr);
    size_t depth() const { return m_steps.size(); }

private:
    struct Step
    {
        Folder *folder;
        QByteArray name;
    };
    std::vector<Step> m_steps;
    const size_t m_budget;
    // The steps from 1 to m_low - 1 are closed for the budget (or were never open); the top and the
    // steps from m_low on are as the walk left them.
    size_t m_low = 1;
};

} // namespace platform
