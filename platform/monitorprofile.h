// The colour profile of the monitor, as a file that a colour engine can open: the profile the X11
// colour manager publishes on the root window, or else an sRGB profile, so that pictures without a
// profile of their own are shown as they are stored.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// The path of the monitor's profile file. The root window's _ICC_PROFILE property (set by colour
// managers such as colord) is saved to "dovrane-monitor.icc" in the user's runtime folder; without
// that property, or off X11, an sRGB profile written once to "dovrane-srgb.icc" there. Empty only
// when neither file can be written.
QString monitorProfilePath();

// The bytes of the root window's _ICC_PROFILE property; empty when there is none or no X display.
QByteArray rootWindowIccProfile();

// Tests name the monitor's profile here instead of the display: while a hook is set,
// monitorProfilePath returns what it returns. Pass an empty function to read the display again.
using MonitorProfileHook = std::function<QString()>;
void setMonitorProfileHook(MonitorProfileHook hook);

} // namespace platform
