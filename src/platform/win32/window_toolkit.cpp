// Real windows, made with the W functions from GBK texts turned into UTF-16,
// so that what is shown does not depend on the system's ANSI code page.
//
// Each window holds a reference to the module that holds this code from its
// creation until after it has ended: a window procedure that runs after the
// host has unloaded the library would crash the host. The reference is let go
// by a short-lived thread once the window's thread has handled a message
// outside this module (see releaseWhenThreadMovesOn), and the window class is
// unregistered before it, so the class never outlives the module.
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/codec.h"
#include "platform/window_toolkit.h"

namespace vantor::platform {
namespace {

constexpr wchar_t kClassName[] = L"VantorSettingsWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Messages another thread posts to the window's thread.
constexpr UINT kCloseRequest = WM_APP + 1;
constexpr UINT kFrontRequest = WM_APP + 2;
// Room for the opened list of a drop-down list, below its selection field.
constexpr int kDropDownListHeight = 160;
// How often the release thread looks whether the window's thread has moved on.
constexpr DWORD kReleasePollMilliseconds = 50;

std::wstring wide(std::string_view gbk) {
  const std::u16string utf16 = codePageToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(std::wstring_view text) {
  return utf16ToCodePage(std::u16string(text.begin(), text.end()));
}

// An address inside this module, to find the module by.
const int kModuleAnchor = 0;

HMODULE thisModule(bool addReference) {
  DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (!addReference)
    flags |= GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module))
    return nullptr;
  return module;
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A drop-down list's selection field takes its height from the font; sets it
// so the closed list is `height` tall. The field's frame is not the same on
// every system, so the height is measured after each setting.
void fitSelectionField(HWND list, int height) {
  LRESULT itemHeight = SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 3 && itemHeight > 0; ++attempt) {
    RECT shown;
    GetWindowRect(list, &shown);
    const LRESULT wanted = itemHeight + (height - (shown.bottom - shown.top));
    if (wanted == itemHeight || wanted <= 0)
      return;
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
    itemHeight = wanted;
  }
}

// The window class, registered while any window of it lives. Never destroyed.
struct WindowClass {
  std::mutex lock;
  int windows = 0;
  bool registered = false;
};

WindowClass& windowClass() {
  static WindowClass* const instance = new WindowClass();
  return *instance;
}

bool enterWindowClass() {
  WindowClass& state = windowClass();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!state.registered) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = windowProcedure;
    description.hInstance = thisModule(false);
    description.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    description.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    description.lpszClassName = kClassName;
    if (RegisterClassExW(&description) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return false;
    state.registered = true;
  }
  ++state.windows;
  return true;
}

void leaveWindowClass() {
  WindowClass& state = windowClass();
  std::lock_guard<std::mutex> hold(state.lock);
  if (--state.windows == 0 && state.registered) {
    UnregisterClassW(kClassName, thisModule(false));
    state.registered = false;
  }
}

// What the release thread needs once the window has ended.
struct Release {
  HWND sentinel;
  HMODULE module;
};

DWORD WINAPI releaseThread(void* parameter) {
  Release release{};
  {
    // Freed before FreeLibraryAndExitThread, which does not return.
    const std::unique_ptr<Release> handed(static_cast<Release*>(parameter));
    release = *handed;
  }
  // The sentinel goes when the window's thread handles the close posted to
  // it, which happens in that thread's message loop: by then the thread has
  // returned from the window procedure of the ended window. When the thread
  // ends, its windows go with it.
  while (IsWindow(release.sentinel))
    Sleep(kReleasePollMilliseconds);
  leaveWindowClass();
  FreeLibraryAndExitThread(release.module, 0);
}

// Lets go of the window's module reference once the window's thread has left
// this module's code. If no thread can be started, the reference is kept: the
// library then stays loaded, which is safe.
void releaseWhenThreadMovesOn(HWND sentinel, HMODULE module) {
  if (module == nullptr) {
    leaveWindowClass();
    return;
  }
  if (sentinel == nullptr || !PostMessageW(sentinel, WM_CLOSE, 0, 0))
    return;
  auto release = std::make_unique<Release>(Release{sentinel, module});
  const HANDLE thread = CreateThread(nullptr, 0, releaseThread, release.get(), 0, nullptr);
  if (thread != nullptr) {
    release.release();  // the thread's now
    CloseHandle(thread);
  }
}

class Win32Window final : public ToolkitWindow, public std::enable_shared_from_this<Win32Window> {
 public:
  Win32Window(std::shared_ptr<WindowEvents> events, HMODULE module, HFONT font, bool ownsFont)
      : thread_(GetCurrentThreadId()),
        events_(std::move(events)),
        module_(module),
        font_(font),
        ownsFont_(ownsFont) {}
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  ~Win32Window() override {
    if (ownsFont_ && font_ != nullptr)
      DeleteObject(font_);
  }

  // Makes the window and its controls, delivers onCreated and shows it.
  // False when the window could not be made; onDestroyed is delivered only
  // for a window whose onCreated was.
  bool open(const WindowSpec& layout);
  // True once the window's end has let go of its module reference and class.
  bool released() const { return released_; }

  std::string text(ControlId control) const override;
  void setText(ControlId control, std::string_view text) override;
  bool checked(ControlId control) const override;
  void setChecked(ControlId control, bool checked) override;
  bool enabled(ControlId control) const override;
  void setEnabled(ControlId control, bool enabled) override;
  void clearItems(ControlId control) override;
  void addItem(ControlId control, std::string_view text, uintptr_t value) override;
  std::optional<uintptr_t> chosenItemValue(ControlId control) const override;
  bool alive() const override { return hwnd_.load(std::memory_order_acquire) != nullptr; }
  void bringToFront() override;
  void close() override;

  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void attach(HWND hwnd) { hwnd_.store(hwnd, std::memory_order_release); }

 private:
  // Marks a change made by the program, whose notifications are not the user's.
  class ProgramChange {
   public:
    explicit ProgramChange(int& depth) : depth_(depth) { ++depth_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;
    ~ProgramChange() { --depth_; }

   private:
    int& depth_;
  };

  HWND control(ControlId control) const;
  bool addControl(const ControlSpec& layout, const std::map<ControlId, POINT>& origins);
  void front();
  void notify(ControlId control, UINT code);
  // The window has ended: the last thing this object does on its thread.
  void ended();

  std::atomic<HWND> hwnd_{nullptr};
  const DWORD thread_;
  std::shared_ptr<Win32Window> self_;  // while the window exists
  std::shared_ptr<WindowEvents> events_;
  std::atomic<bool> closing_{false};
  // The window's thread only: inside open(), onCreated delivered, resources let go.
  bool opening_ = true;
  bool created_ = false;
  bool released_ = false;
  int programChanges_ = 0;
  const HMODULE module_;
  HWND sentinel_ = nullptr;
  HFONT font_;
  const bool ownsFont_;
  std::map<ControlId, ControlKind> kinds_;
};

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->attach(hwnd);
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  // After WM_NCDESTROY the object may be gone: handle() touches nothing of it then.
  // Nothing thrown may leave through the system's code.
  try {
    return window->handle(hwnd, message, wParam, lParam);
  } catch (...) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool Win32Window::open(const WindowSpec& layout) {
  const HINSTANCE instance = thisModule(false);
  const HWND hwnd = CreateWindowExW(0, kClassName, wide(layout.caption).c_str(), kWindowStyle,
                                    layout.rect.left, layout.rect.top, layout.rect.width,
                                    layout.rect.height, nullptr, nullptr, instance, this);
  if (hwnd == nullptr)
    return false;
  self_ = shared_from_this();
  sentinel_ = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
  std::map<ControlId, POINT> origins{{kWindowItself, POINT{0, 0}}};
  for (const ControlSpec& control : layout.controls) {
    if (!addControl(control, origins)) {
      DestroyWindow(hwnd);
      return false;
    }
    if (control.kind == ControlKind::kGroupBox) {
      const POINT parent = origins[control.parent];
      origins[control.id] = POINT{parent.x + control.rect.left, parent.y + control.rect.top};
    }
  }
  created_ = true;
  if (const std::shared_ptr<WindowEvents> events = events_)
    events->onCreated(*this);
  if (!alive())
    return true;  // closed while it was being filled
  opening_ = false;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  SetForegroundWindow(hwnd);
  return true;
}

bool Win32Window::addControl(const ControlSpec& layout, const std::map<ControlId, POINT>& origins) {
  const auto origin = origins.find(layout.parent);
  if (origin == origins.end() || layout.id <= 0)
    return false;
  const wchar_t* className = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD extendedStyle = 0;
  int height = layout.rect.height;
  switch (layout.kind) {
    case ControlKind::kLabel:
      style |= SS_LEFT;
      break;
    case ControlKind::kEditBox:
      className = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      extendedStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kCheckBox:
      className = L"BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::kGroupBox:
      className = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case ControlKind::kDropDownList:
      className = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      height += kDropDownListHeight;
      break;
  }
  const HWND hwnd = hwnd_.load(std::memory_order_acquire);
  const std::wstring text =
      layout.kind == ControlKind::kDropDownList ? std::wstring() : wide(layout.text);
  HWND made = nullptr;
  {
    const ProgramChange change(programChanges_);
    made = CreateWindowExW(
        extendedStyle, className, text.c_str(), style, origin->second.x + layout.rect.left,
        origin->second.y + layout.rect.top, layout.rect.width, height, hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), thisModule(false), nullptr);
    if (made == nullptr)
      return false;
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  if (layout.kind == ControlKind::kDropDownList)
    fitSelectionField(made, layout.rect.height);
  kinds_[layout.id] = layout.kind;
  return true;
}

HWND Win32Window::control(ControlId control) const {
  const HWND hwnd = hwnd_.load(std::memory_order_acquire);
  return hwnd == nullptr || !kinds_.contains(control) ? nullptr : GetDlgItem(hwnd, control);
}

std::string Win32Window::text(ControlId control) const {
  const HWND made = this->control(control);
  if (made == nullptr)
    return std::string();
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(made)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(made, text.data(), static_cast<int>(text.size()))));
  return narrow(text);
}

void Win32Window::setText(ControlId control, std::string_view text) {
  if (const HWND made = this->control(control)) {
    const ProgramChange change(programChanges_);
    SetWindowTextW(made, wide(text).c_str());
  }
}

bool Win32Window::checked(ControlId control) const {
  const HWND made = this->control(control);
  return made != nullptr && SendMessageW(made, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::setChecked(ControlId control, bool checked) {
  if (const HWND made = this->control(control)) {
    const ProgramChange change(programChanges_);
    SendMessageW(made, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

bool Win32Window::enabled(ControlId control) const {
  const HWND made = this->control(control);
  return made != nullptr && IsWindowEnabled(made);
}

void Win32Window::setEnabled(ControlId control, bool enabled) {
  if (const HWND made = this->control(control))
    EnableWindow(made, enabled ? TRUE : FALSE);
}

void Win32Window::clearItems(ControlId control) {
  if (const HWND made = this->control(control)) {
    const ProgramChange change(programChanges_);
    SendMessageW(made, CB_RESETCONTENT, 0, 0);
  }
}

void Win32Window::addItem(ControlId control, std::string_view text, uintptr_t value) {
  if (const HWND made = this->control(control)) {
    const ProgramChange change(programChanges_);
    const LRESULT index =
        SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
    if (index >= 0)
      SendMessageW(made, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
  }
}

std::optional<uintptr_t> Win32Window::chosenItemValue(ControlId control) const {
  const HWND made = this->control(control);
  if (made == nullptr)
    return std::nullopt;
  const LRESULT index = SendMessageW(made, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR)
    return std::nullopt;
  return static_cast<uintptr_t>(SendMessageW(made, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void Win32Window::bringToFront() {
  const HWND hwnd = hwnd_.load(std::memory_order_acquire);
  if (hwnd == nullptr)
    return;
  if (GetCurrentThreadId() == thread_)
    front();
  else
    PostMessageW(hwnd, kFrontRequest, 0, 0);
}

void Win32Window::front() {
  const HWND hwnd = hwnd_.load(std::memory_order_acquire);
  if (hwnd == nullptr)
    return;
  ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd);
}

void Win32Window::close() {
  const HWND hwnd = hwnd_.load(std::memory_order_acquire);
  if (hwnd == nullptr)
    return;
  closing_.store(true, std::memory_order_release);
  // DestroyWindow works only on the window's own thread.
  if (GetCurrentThreadId() == thread_) {
    const std::shared_ptr<Win32Window> keep = shared_from_this();
    DestroyWindow(hwnd);
  } else {
    PostMessageW(hwnd, kCloseRequest, 0, 0);
  }
}

void Win32Window::notify(ControlId control, UINT code) {
  if (programChanges_ > 0 || closing_.load(std::memory_order_acquire))
    return;
  const auto kind = kinds_.find(control);
  if (kind == kinds_.end())
    return;
  // An event may close the window, which lets go of both.
  const std::shared_ptr<Win32Window> keep = self_;
  const std::shared_ptr<WindowEvents> events = events_;
  if (!events)
    return;
  if (kind->second == ControlKind::kEditBox && code == EN_CHANGE)
    events->onTextEdited(*this, control);
  else if (kind->second == ControlKind::kCheckBox && code == BN_CLICKED)
    events->onClicked(*this, control);
  else if (kind->second == ControlKind::kDropDownList && code == CBN_SELCHANGE)
    events->onItemChosen(*this, control);
}

LRESULT Win32Window::handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0)
        notify(static_cast<ControlId>(LOWORD(wParam)), HIWORD(wParam));
      return 0;
    case kCloseRequest:
      DestroyWindow(hwnd);
      return 0;
    case kFrontRequest:
      front();
      return 0;
    case WM_NCDESTROY:
      ended();
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void Win32Window::ended() {
  std::shared_ptr<Win32Window> self = std::move(self_);
  const std::shared_ptr<WindowEvents> events = std::move(events_);
  hwnd_.store(nullptr, std::memory_order_release);
  closing_.store(true, std::memory_order_release);
  if (events && created_)
    events->onDestroyed(*this);
  released_ = true;
  const HWND sentinel = std::exchange(sentinel_, nullptr);
  if (opening_) {
    // Still inside the host's call that opens the window, which holds the module.
    if (sentinel != nullptr)
      DestroyWindow(sentinel);
    if (module_ != nullptr)
      FreeLibrary(module_);
    leaveWindowClass();
  } else {
    releaseWhenThreadMovesOn(sentinel, module_);
  }
  // `self` goes last, and may take this object with it.
}

class Win32WindowToolkit final : public WindowToolkit {
 public:
  std::shared_ptr<ToolkitWindow> createWindow(const WindowSpec& layout,
                                              std::shared_ptr<WindowEvents> events) override {
    if (!enterWindowClass())
      return nullptr;
    const HMODULE module = thisModule(true);
    // The system's message font, asked for with the Chinese character set so
    // that the font mapper picks a face that holds the GBK texts when the
    // system's own does not.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      metrics.lfMessageFont.lfCharSet = GB2312_CHARSET;
      font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    const bool ownsFont = font != nullptr;
    if (font == nullptr)
      font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto window = std::make_shared<Win32Window>(std::move(events), module, font, ownsFont);
    if (window->open(layout))
      return window;
    if (!window->released()) {
      // No window was made: the caller of this call holds the module.
      if (module != nullptr)
        FreeLibrary(module);
      leaveWindowClass();
    }
    return nullptr;
  }
};

}  // namespace

WindowToolkit& systemWindowToolkit() {
  static Win32WindowToolkit* const toolkit = new Win32WindowToolkit();
  return *toolkit;
}

}  // namespace vantor::platform
