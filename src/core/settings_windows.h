// The hosts' settings windows: BeeSettingsWindow and CzSettingsWindow.
//
// A window is opened without blocking on the host thread that asks for it and
// lives there; every change the user makes goes to PluginConfig at once.
//
// The window's thread must handle its messages (Windows) for the window to
// work and to end after a close from another thread. Until it has ended, a
// window keeps the library loaded: it holds its own reference to the module.
//
// Thread-safe: open from a host thread; close from any thread (a close from
// another thread is handed to the window's own thread).
#ifndef VANTOR_CORE_SETTINGS_WINDOWS_H_
#define VANTOR_CORE_SETTINGS_WINDOWS_H_

#include <string_view>

#include "host/host_context.h"

namespace vantor::core {

// Opens the settings window of `host` on the calling thread, or brings the
// open one to the front.
void openSettingsWindow(host::HostKind host);

// Destroys the open settings window, if any.
void closeSettingsWindows();

// True while a settings window exists, or one is being made.
bool settingsWindowOpen();

// True exactly when an INI text is "真".
bool iniTextToBool(std::string_view text);

}  // namespace vantor::core

#endif  // VANTOR_CORE_SETTINGS_WINDOWS_H_
