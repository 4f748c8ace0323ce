// The in-memory window toolkit: windows and controls as plain state, driven
// by calls that act as the user would (type, click, choose, close).
//
// It is the system's toolkit natively, and tests of either build install one
// of their own to drive the window logic without a display. A user action
// runs its event on the calling thread, as the window's own thread would.
// Like a real control, a disabled control takes no user action.
//
// Thread-safe: each window's state sits under one lock that is also held
// while an event runs, so a close from another thread waits for an event in
// progress, and no event starts once the window has ended. Handles from
// windows() stay valid after their window has ended; their actions then do
// nothing and return false.
#ifndef VANTOR_PLATFORM_HEADLESS_WINDOW_TOOLKIT_H_
#define VANTOR_PLATFORM_HEADLESS_WINDOW_TOOLKIT_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_toolkit.h"

namespace vantor::platform {

class HeadlessWindowToolkit;

// A control as the model holds it.
struct HeadlessControl {
  ControlId id = 0;
  ControlKind kind = ControlKind::kLabel;
  std::string name;
  std::string text;
  WindowRect rect;  // within the parent
  ControlId parent = kWindowItself;
  bool checked = false;
  bool enabled = true;
  std::vector<std::pair<std::string, uintptr_t>> items;  // text and value
  std::optional<size_t> chosen;
};

class HeadlessWindow : public ToolkitWindow, public std::enable_shared_from_this<HeadlessWindow> {
 public:
  HeadlessWindow(const WindowSpec& layout, std::shared_ptr<WindowEvents> events);
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;
  ~HeadlessWindow() override;

  // ToolkitWindow.
  std::string text(ControlId control) const override;
  void setText(ControlId control, std::string_view text) override;
  bool checked(ControlId control) const override;
  void setChecked(ControlId control, bool checked) override;
  bool enabled(ControlId control) const override;
  void setEnabled(ControlId control, bool enabled) override;
  void clearItems(ControlId control) override;
  void addItem(ControlId control, std::string_view text, uintptr_t value) override;
  std::optional<uintptr_t> chosenItemValue(ControlId control) const override;
  bool alive() const override;
  void bringToFront() override;
  void close() override;

  // As the user: replace the text of the edit box named `name` by `text`
  // (one change), click the check box named `name`, choose item `index` of
  // the list named `name`, close the window. True when the action was taken.
  bool typeText(std::string_view name, std::string_view text);
  bool click(std::string_view name);
  bool chooseItem(std::string_view name, size_t index);
  bool closeAsUser();

  // What the user sees: the caption, the outer rectangle, a control by name,
  // and how often the window was brought to the front.
  std::string caption() const;
  WindowRect rect() const;
  std::optional<HeadlessControl> control(std::string_view name) const;
  int frontRequests() const;

 private:
  friend class HeadlessWindowToolkit;

  HeadlessControl* find(ControlId control);
  const HeadlessControl* find(ControlId control) const;
  HeadlessControl* findUsable(std::string_view name, ControlKind kind);
  // Delivers onCreated. REQUIRES: not yet delivered.
  void create();
  // Ends the window and delivers onDestroyed. REQUIRES: lock_ held.
  void end();

  mutable std::recursive_mutex lock_;
  std::string caption_;
  WindowRect rect_;
  std::vector<HeadlessControl> controls_;
  std::shared_ptr<WindowEvents> events_;
  bool alive_ = true;
  bool closing_ = false;
  int frontRequests_ = 0;
};

class HeadlessWindowToolkit : public WindowToolkit {
 public:
  HeadlessWindowToolkit() = default;
  HeadlessWindowToolkit(const HeadlessWindowToolkit&) = delete;
  HeadlessWindowToolkit& operator=(const HeadlessWindowToolkit&) = delete;
  ~HeadlessWindowToolkit() override = default;

  std::shared_ptr<ToolkitWindow> createWindow(const WindowSpec& layout,
                                              std::shared_ptr<WindowEvents> events) override;

  // The windows that have not ended, oldest first.
  std::vector<std::shared_ptr<HeadlessWindow>> windows() const;

 private:
  mutable std::mutex lock_;
  // Ended windows are dropped at the next create or listing.
  mutable std::vector<std::shared_ptr<HeadlessWindow>> windows_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HEADLESS_WINDOW_TOOLKIT_H_
