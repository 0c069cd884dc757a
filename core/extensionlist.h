// Extension lists as the settings store them: entries written one after another, each with its dot
// (".cr2.nef.dng"). The image walk and the viewer both ask whether a file's extension is listed.
#pragma once

#include <QString>

// The extension of the last component of a name or path: from its last '.' to the end, dot included,
// lower-cased from A to Z; empty when that component has no dot or ends in one.
QString FileExtensionOf(const QString &nameOrPath);

// Whether the extension of the name or path is one whole entry of the list (an entry runs from a dot
// up to the next dot or the end of the list). The list is compared as written, so only its lower-case
// entries can match. A name without an extension matches nothing: a file named "jpg" is no picture,
// and neither ".t" nor ".c" is one because ".tif" or ".cr2" begins with it.
bool ExtensionInList(const QString &nameOrPath, const QString &list);
