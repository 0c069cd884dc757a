// Where the parent row of a file list leads: the folder one level up, never above the volume root.
#pragma once

#include <QString>

// folder ends with '/'; root is the volume root it lies on (ending with '/'), or empty for the file
// system's root "/" alone. Final slashes are dropped while the text is longer than the root, then the
// text is cut after its last '/'. So /v/a/b/ gives /v/a/, /v/a/ gives /v/, and the root gives itself;
// a text without any '/' gives an empty text.
QString ParentFolderOf(const QString &folder, const QString &root);
