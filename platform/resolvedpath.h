// The resolved form of a path, for comparing two spellings of the same folder.
#pragma once

#include <QString>

namespace platform {

// The path with links, "//", "/./" and ".." resolved, ending with '/'. The part that does not exist
// yet is taken as written, with its "." and ".." applied to the part before. A relative path is
// taken inside base.
QString resolvedFolder(const QString &path, const QString &base = QString());

} // namespace platform
