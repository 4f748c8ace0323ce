// The window toolkit: small non-modal windows with labels, edit boxes, check
// boxes, group boxes and drop-down lists, for the plugin's settings windows.
//
// A window is made on the calling thread, which becomes its thread: its events
// are delivered there (Windows: while that thread handles its messages), and
// only that thread may call its control operations. The operations that set a
// control's state from the program never deliver an event; only what the user
// does (typing, clicking, choosing) does. The Windows backend makes real
// windows; natively the windows are an in-memory model that tests drive as the
// user would (headless_window_toolkit.h).
//
// Thread-safe: alive(), bringToFront() and close() may be called from any
// thread; everything else belongs to the window's thread. windowToolkit() and
// setWindowToolkit() may be called from any thread, but a toolkit must not be
// replaced while windows of it exist.
#ifndef VANTOR_PLATFORM_WINDOW_TOOLKIT_H_
#define VANTOR_PLATFORM_WINDOW_TOOLKIT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantor::platform {

// Left and top within the parent, then width and height, in pixels.
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const WindowRect&) const = default;
};

enum class ControlKind {
  kLabel,
  kEditBox,
  kCheckBox,
  kGroupBox,
  kDropDownList,
};

// Names a control within its window; chosen by the caller, above 0.
using ControlId = int;

// The window itself as a parent.
inline constexpr ControlId kWindowItself = 0;

struct ControlSpec {
  ControlId id = 0;
  ControlKind kind = ControlKind::kLabel;
  // The control's name, by which tests find it; never shown.
  std::string_view name;
  // The first text (GBK); for a drop-down list, none.
  std::string_view text;
  // Within the parent's client area.
  WindowRect rect;
  // kWindowItself, or a group box listed earlier in the same window; a
  // control in a group box sits at the group box's offset.
  ControlId parent = kWindowItself;
};

struct WindowSpec {
  std::string_view caption;  // GBK
  // The outer rectangle on the screen: frame and caption included.
  WindowRect rect;
  std::span<const ControlSpec> controls;
};

class ToolkitWindow;

// What a window tells its user. Every call comes on the window's thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  // The window and its controls exist; it is shown when this returns.
  virtual void onCreated(ToolkitWindow& window) = 0;
  // The user changed the text of edit box `control`.
  virtual void onTextEdited(ToolkitWindow& window, ControlId control) = 0;
  // The user clicked check box `control`; its checked state has changed.
  virtual void onClicked(ToolkitWindow& window, ControlId control) = 0;
  // The user chose an item of drop-down list `control`.
  virtual void onItemChosen(ToolkitWindow& window, ControlId control) = 0;
  // The window has ended; the last call. The window's operations do nothing now.
  virtual void onDestroyed(ToolkitWindow& window) = 0;
};

class ToolkitWindow {
 public:
  virtual ~ToolkitWindow() = default;

  // Texts are GBK. An unknown control reads as empty and ignores changes.
  virtual std::string text(ControlId control) const = 0;
  virtual void setText(ControlId control, std::string_view text) = 0;
  virtual bool checked(ControlId control) const = 0;
  virtual void setChecked(ControlId control, bool checked) = 0;
  virtual bool enabled(ControlId control) const = 0;
  virtual void setEnabled(ControlId control, bool enabled) = 0;

  // Drop-down lists: remove every item; add an item with a value kept beside it.
  virtual void clearItems(ControlId control) = 0;
  virtual void addItem(ControlId control, std::string_view text, uintptr_t value) = 0;
  // The value of the chosen item; nullopt when none is chosen.
  virtual std::optional<uintptr_t> chosenItemValue(ControlId control) const = 0;

  // True until the window has ended. Any thread.
  virtual bool alive() const = 0;
  // Shows the window and brings it to the front. Any thread.
  virtual void bringToFront() = 0;
  // Ends the window: on its own thread at once; from another thread the end
  // is handed to the window's thread. No user event is delivered once close()
  // has been called. Any thread; nothing once the window has ended.
  virtual void close() = 0;
};

class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;

  // Makes the window of `layout` on the calling thread, delivers onCreated and
  // shows it. `events` is kept until onDestroyed has been delivered. Returns
  // nullptr, delivering nothing, when the window cannot be made.
  virtual std::shared_ptr<ToolkitWindow> createWindow(const WindowSpec& layout,
                                                      std::shared_ptr<WindowEvents> events) = 0;
};

// The toolkit in force: the system's own unless a test installed another.
WindowToolkit& windowToolkit();

// Installs `toolkit` (nullptr: the system's own again). For tests.
void setWindowToolkit(WindowToolkit* toolkit);

// The system's own toolkit: real windows on Windows, the in-memory model natively.
WindowToolkit& systemWindowToolkit();

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_WINDOW_TOOLKIT_H_
