// Feeds arbitrary bytes to the settings reader as the whole settings file: no input may crash it, hang
// it, or leave the function-key table pointing past the custom menu.
#include "core/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ResetSettings();
    std::vector<char> copy(data, data + size);
    FILE *file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        return 0;
    ApplySettingsFile(file);
    fclose(file);
    for (int k = 1; k < 20; ++k) {
        const int index = g_SettingsFKeyItems[k];
        if (index != FKEY_UNBOUND && (index < 0 || index >= g_MenuItems.size()))
            abort();
    }
    if (g_SettingsFKeyItems[0] != FKEY_UNBOUND)
        abort();
    return 0;
}
