// Error codes are errno values; this gives their English system text.
#pragma once

#include <QString>

namespace platform {

// Errors of our own, beyond the errno values (systemErrorText gives their texts): a folder met inside
// a delete or move is the root of another mount, and is left whole; a file changed while it was copied
// for a move, so its source stays; a folder that a walk listed is no longer the one under its name; a
// link or a file stands where a copy or move expects a target folder of its own; a name that is there
// but is no regular file nor folder (a pipe, socket or device) where a file's content is read; a
// volume root or mount point, which is emptied at most, never moved, renamed or removed.
inline constexpr int kErrorOtherFileSystem = 0x20001;
inline constexpr int kErrorChangedWhileCopied = 0x20002;
inline constexpr int kErrorFolderReplaced = 0x20003;
inline constexpr int kErrorTargetNotFolder = 0x20004;
inline constexpr int kErrorNotRegularFile = 0x20005;
inline constexpr int kErrorVolumeRoot = 0x20006;

// The English text of an errno value (strerrordesc_np), or an empty string when it has none.
QString systemErrorText(int code);

} // namespace platform
