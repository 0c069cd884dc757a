// Error codes are errno values; this gives their English system text.
#pragma once

#include <QString>

namespace platform {

// The English text of an errno value (strerrordesc_np), or an empty string when it has none.
QString systemErrorText(int code);

} // namespace platform
