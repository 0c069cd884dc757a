#include "platform/errors.h"

#include <cstring>

namespace platform {

QString systemErrorText(int code)
{
    switch (code) {
    case kErrorOtherFileSystem:
        return QStringLiteral("Another file system is mounted on this folder; it is left as it is");
    case kErrorChangedWhileCopied:
        return QStringLiteral("The file changed while it was copied; the original is kept beside the copy");
    case kErrorNotRegularFile:
        return QStringLiteral("Not a regular file");
    case kErrorFolderReplaced:
        return QStringLiteral("The folder was replaced while it was being worked on; it is left as it is");
    case kErrorTargetNotFolder:
        return QStringLiteral("A link or a file is where the target folder should be; nothing is put into it");
    case kErrorVolumeRoot:
        return QStringLiteral("This folder is the root of a volume; it is left as it is");
    default:
        break;
    }
    // strerrordesc_np is the untranslated text and, unlike strerror, gives no "Unknown error N"
    // filler for codes it does not know.
    const char *text = strerrordesc_np(code);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace platform
