// The check of a name typed for a new folder or a rename.
#pragma once

#include <QString>

// Empty when the name can be one entry of a folder; otherwise the message that says why not. A
// name with '/' would make or move the item somewhere else, "." and ".." are the folder itself and
// its parent, and a zero byte would cut the name short.
QString NewNameError(const QString &name);
