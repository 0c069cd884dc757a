// The check a copy or move makes before it starts: is the destination a source folder itself, or
// inside one?
#pragma once

#include "core/filerecords.h"

#include <QString>

enum class DestVerdict { None, Same, Inside };

// currentFolder ends with '/'. With an empty selection the source is the current folder itself;
// otherwise each folder record is a source (files are not checked), and the last one that meets
// a test decides. Each source is compared with the folder that the copy engine would copy it to,
// so a relative destination lies where the engine puts it: beside the current folder (within it
// for a volume root) in folder mode, inside the current folder in list mode; an absolute
// destination in folder mode is the folder that the current folder goes into, compared itself.
// The paths are compared as written and as resolved (links, "//", "/./", ".."), so that no
// spelling of a folder lets it be copied into its own subtree.
DestVerdict CheckDestination(const QString &currentFolder, const FileRecordArray &selection, const QString &destination);
