// The limit of open files. A copy, move or delete keeps its walks within a budget of open folders,
// but its helpers, the folder watchers and the rest of the program hold descriptors too, and the usual
// soft limit of 1,024 is far below what the system allows: the program raises its soft limit to the
// hard one at start. The programs it starts get the limit it was started with, as one that waits on
// its descriptors with select() can use none past 1,024.
#pragma once

namespace platform {

// At start: raises the soft limit of open files to the hard one, keeping the soft limit as it was for
// the programs started later.
void raiseOpenFileLimit();
// In a child process between fork and exec (async-signal-safe): gives back the soft limit the program
// was started with.
void restoreOpenFileLimit();

} // namespace platform
