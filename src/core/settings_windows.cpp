#include "core/settings_windows.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "core/bee_settings_window.h"
#include "core/cz_settings_window.h"
#include "platform/window_toolkit.h"

namespace vantor::core {
namespace {

constexpr std::string_view kIniTrue = "真";

// One window per host. `opening` covers the time the window is being made
// and filled, when it is not yet known here.
struct Slot {
  std::shared_ptr<platform::ToolkitWindow> window;
  bool opening = false;
  bool closeRequested = false;
};

struct Registry {
  std::mutex lock;
  std::array<Slot, 2> slots;
};

// Never destroyed: a window may end on its thread while the process exits.
Registry& registry() {
  static Registry* const instance = new Registry();
  return *instance;
}

Slot* slotOf(Registry& state, host::HostKind host) {
  switch (host) {
    case host::HostKind::kBee:
      return &state.slots[0];
    case host::HostKind::kCz:
      return &state.slots[1];
    case host::HostKind::kNone:
      break;
  }
  return nullptr;
}

// Runs on the window's thread once it has ended.
void forgetWindow(host::HostKind host, const platform::ToolkitWindow& window) {
  Registry& state = registry();
  std::lock_guard<std::mutex> hold(state.lock);
  Slot* slot = slotOf(state, host);
  if (slot != nullptr && slot->window.get() == &window)
    slot->window.reset();
}

std::shared_ptr<platform::ToolkitWindow> makeWindow(host::HostKind host) {
  const std::string robotKey = host::hostContext().currentRobotKey();
  auto onEnded = [host](platform::ToolkitWindow& window) { forgetWindow(host, window); };
  platform::WindowToolkit& toolkit = platform::windowToolkit();
  if (host == host::HostKind::kBee) {
    return toolkit.createWindow(BeeSettingsWindow::windowSpec(),
                                std::make_shared<BeeSettingsWindow>(robotKey, onEnded));
  }
  return toolkit.createWindow(CzSettingsWindow::windowSpec(),
                              std::make_shared<CzSettingsWindow>(robotKey, onEnded));
}

}  // namespace

bool iniTextToBool(std::string_view text) {
  return text == kIniTrue;
}

void openSettingsWindow(host::HostKind host) {
  Registry& state = registry();
  std::shared_ptr<platform::ToolkitWindow> open;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    Slot* slot = slotOf(state, host);
    if (slot == nullptr || slot->opening)
      return;
    open = slot->window;
    if (!open) {
      slot->opening = true;
      slot->closeRequested = false;
    }
  }
  if (open) {
    open->bringToFront();
    return;
  }
  std::shared_ptr<platform::ToolkitWindow> made;
  try {
    made = makeWindow(host);
  } catch (...) {
    // Nothing thrown may reach the host; the window is simply not there.
  }
  bool closeNow = false;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    Slot* slot = slotOf(state, host);
    slot->opening = false;
    slot->window = made;
    closeNow = made && slot->closeRequested;
  }
  if (!made)
    return;
  // A window that ended before it was known here was not forgotten by its
  // end. Asked outside the lock, which a window's end takes.
  if (!made->alive())
    forgetWindow(host, *made);
  else if (closeNow)
    made->close();
}

void closeSettingsWindows() {
  Registry& state = registry();
  std::vector<std::shared_ptr<platform::ToolkitWindow>> open;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    for (Slot& slot : state.slots) {
      if (slot.window)
        open.push_back(slot.window);
      if (slot.opening)
        slot.closeRequested = true;
    }
  }
  // Outside the lock: a window closed on its own thread ends at once, and its
  // end takes the lock to forget it.
  for (const auto& window : open)
    window->close();
}

bool settingsWindowOpen() {
  Registry& state = registry();
  std::lock_guard<std::mutex> hold(state.lock);
  for (const Slot& slot : state.slots) {
    if (slot.window || slot.opening)
      return true;
  }
  return false;
}

}  // namespace vantor::core
