#include "platform/errors.h"

#include <cstring>

namespace platform {

QString systemErrorText(int code)
{
    // strerrordesc_np is the untranslated text and, unlike strerror, gives no "Unknown error N"
    // filler for codes it does not know.
    const char *text = strerrordesc_np(code);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace platform
