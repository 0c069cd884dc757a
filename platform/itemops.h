// Single-item file system changes that the panel commands make themselves (create a folder, rename
// an item), and the resolved form of a path for comparing two spellings of the same folder.
#pragma once

#include <QString>

namespace platform {

// Creates one folder. 0, or the errno of the call that failed (EEXIST when something of that name
// is already there).
int createFolder(const QString &path);

// Renames from to to, never replacing what is at to (renameat2 with RENAME_NOREPLACE; EEXIST when
// to exists). 0 or the errno of the call that failed.
int renameNoReplace(const QString &from, const QString &to);

// The path with links, "//", "/./" and ".." resolved, ending with '/'. The part that does not exist
// yet is taken as written, with its "." and ".." applied to the part before. A relative path is
// taken inside base.
QString resolvedFolder(const QString &path, const QString &base = QString());

} // namespace platform
