// The user's folders that the program reads its configuration from.
#pragma once

#include <QString>

namespace platform {

// The home folder, from $HOME (the password database when unset), without a final '/' unless it is "/".
QString homeFolder();

// $XDG_CONFIG_HOME when it is set to an absolute path, else the home folder's ".config"; always with
// a final '/'.
QString configHome();

} // namespace platform
