/*
 * Models windows and controls as plain data and plays the user's part through direct calls.
 * createWindow builds a window from its layout, lists it, and only then delivers onCreated. From
 * there the program's setters change state without raising an event, while typeText, click and
 * chooseItem change state first and then raise the matching event, so that a handler reads the new
 * value. Both ways of closing pass through end(), after which the setters and user actions do
 * nothing. The lock is recursive because handlers run under it and may call back into the same
 * window.
 */
#include "platform/headless_window_toolkit.h"

#include <algorithm>

namespace vantor::platform {

HeadlessWindow::HeadlessWindow(const WindowSpec& layout, std::shared_ptr<WindowEvents> events)
    : caption_(layout.caption), rect_(layout.rect), events_(std::move(events)) {
  controls_.reserve(layout.controls.size());
  for (const ControlSpec& control : layout.controls) {
    HeadlessControl& made = controls_.emplace_back();
    made.id = control.id;
    made.kind = control.kind;
    made.name = control.name;
    // A list keeps no text of its own: text() takes it from the chosen item, so the layout's text
    // is left out here.
    if (control.kind != ControlKind::kDropDownList)
      made.text = control.text;
    made.rect = control.rect;
    made.parent = control.parent;
  }
}

HeadlessWindow::~HeadlessWindow() = default;

HeadlessControl* HeadlessWindow::find(ControlId control) {
  for (HeadlessControl& candidate : controls_) {
    if (candidate.id == control)
      return &candidate;
  }
  return nullptr;
}

const HeadlessControl* HeadlessWindow::find(ControlId control) const {
  return const_cast<HeadlessWindow*>(this)->find(control);
}

// The first control of that name decides: if it has another kind or is disabled, the result is
// null and later controls of the same name are not tried.
HeadlessControl* HeadlessWindow::findUsable(std::string_view name, ControlKind kind) {
  if (!alive_ || closing_)
    return nullptr;
  for (HeadlessControl& candidate : controls_) {
    if (candidate.name == name)
      return candidate.kind == kind && candidate.enabled ? &candidate : nullptr;
  }
  return nullptr;
}

std::string HeadlessWindow::text(ControlId control) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const HeadlessControl* found = find(control);
  if (found == nullptr)
    return std::string();
  // The index needs no range check: chooseItem accepts only an existing item, addItem only
  // appends, and clearItems drops the choice together with the items.
  if (found->kind == ControlKind::kDropDownList)
    return found->chosen ? found->items[*found->chosen].first : std::string();
  return found->text;
}

void HeadlessWindow::setText(ControlId control, std::string_view text) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = find(control);
  // Raises no onTextEdited, unlike typeText. A list is skipped because its text follows from the
  // choice.
  if (found != nullptr && alive_ && found->kind != ControlKind::kDropDownList)
    found->text = text;
}

bool HeadlessWindow::checked(ControlId control) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const HeadlessControl* found = find(control);
  return found != nullptr && found->checked;
}

void HeadlessWindow::setChecked(ControlId control, bool checked) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = find(control);
  if (found != nullptr && alive_ && found->kind == ControlKind::kCheckBox)
    found->checked = checked;
}

bool HeadlessWindow::enabled(ControlId control) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const HeadlessControl* found = find(control);
  return found != nullptr && found->enabled;
}

void HeadlessWindow::setEnabled(ControlId control, bool enabled) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = find(control);
  if (found != nullptr && alive_)
    found->enabled = enabled;
}

void HeadlessWindow::clearItems(ControlId control) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = find(control);
  if (found != nullptr && alive_ && found->kind == ControlKind::kDropDownList) {
    found->items.clear();
    // The choice is an index into the items just removed; left set, text() and chosenItemValue
    // would read past the end of the empty list.
    found->chosen.reset();
  }
}

void HeadlessWindow::addItem(ControlId control, std::string_view text, uintptr_t value) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = find(control);
  if (found != nullptr && alive_ && found->kind == ControlKind::kDropDownList)
    found->items.emplace_back(std::string(text), value);
}

std::optional<uintptr_t> HeadlessWindow::chosenItemValue(ControlId control) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const HeadlessControl* found = find(control);
  // No check of the kind is needed, since chooseItem sets a choice on lists alone.
  if (found == nullptr || !found->chosen)
    return std::nullopt;
  return found->items[*found->chosen].second;
}

bool HeadlessWindow::alive() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return alive_;
}

void HeadlessWindow::bringToFront() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (alive_)
    ++frontRequests_;
}

void HeadlessWindow::close() {
  // The window's last owner may let it go in onDestroyed.
  const std::shared_ptr<HeadlessWindow> keep = shared_from_this();
  // Taken after `keep`, so it is released before `keep` lets go; otherwise the window could be
  // destroyed with its mutex still locked. The user actions below use the same order.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (alive_)
    end();
}

void HeadlessWindow::create() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (events_)
    events_->onCreated(*this);
}

// The flags change before the event, so a handler sees alive() as false and a nested close() does
// nothing. Moving events_ out leaves it null, so no later event can start, and the window's hold
// on the events object ends with this call, which also breaks a cycle if that object owns the
// window.
void HeadlessWindow::end() {
  closing_ = true;
  alive_ = false;
  const std::shared_ptr<WindowEvents> events = std::move(events_);
  if (events)
    events->onDestroyed(*this);
}

bool HeadlessWindow::typeText(std::string_view name, std::string_view text) {
  const std::shared_ptr<HeadlessWindow> keep = shared_from_this();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = findUsable(name, ControlKind::kEditBox);
  if (found == nullptr)
    return false;
  found->text = text;
  if (events_)
    events_->onTextEdited(*this, found->id);
  // True means that the control took the text, whether or not an events object is there to be
  // told.
  return true;
}

bool HeadlessWindow::click(std::string_view name) {
  const std::shared_ptr<HeadlessWindow> keep = shared_from_this();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = findUsable(name, ControlKind::kCheckBox);
  if (found == nullptr)
    return false;
  found->checked = !found->checked;
  if (events_)
    events_->onClicked(*this, found->id);
  return true;
}

bool HeadlessWindow::chooseItem(std::string_view name, size_t index) {
  const std::shared_ptr<HeadlessWindow> keep = shared_from_this();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  HeadlessControl* found = findUsable(name, ControlKind::kDropDownList);
  // With three items, indexes 0 to 2 are accepted and 3 is refused, leaving the earlier choice in
  // place. Choosing the current item again still raises the event.
  if (found == nullptr || index >= found->items.size())
    return false;
  found->chosen = index;
  if (events_)
    events_->onItemChosen(*this, found->id);
  return true;
}

bool HeadlessWindow::closeAsUser() {
  const std::shared_ptr<HeadlessWindow> keep = shared_from_this();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Tells whether this call ended the window; a second one returns false and onDestroyed is not
  // delivered again.
  if (!alive_)
    return false;
  end();
  return true;
}

std::string HeadlessWindow::caption() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return caption_;
}

WindowRect HeadlessWindow::rect() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return rect_;
}

// Returns a copy taken under the lock, so it does not follow later changes to the control.
std::optional<HeadlessControl> HeadlessWindow::control(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  for (const HeadlessControl& candidate : controls_) {
    if (candidate.name == name)
      return candidate;
  }
  return std::nullopt;
}

int HeadlessWindow::frontRequests() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return frontRequests_;
}

std::shared_ptr<ToolkitWindow> HeadlessWindowToolkit::createWindow(
    const WindowSpec& layout, std::shared_ptr<WindowEvents> events) {
  auto window = std::make_shared<HeadlessWindow>(layout, std::move(events));
  {
    // Held only while the list changes. onCreated runs after the release, because a handler that
    // calls windows() or createWindow() would lock this non-recursive mutex twice. The window is
    // listed by then, so such a handler finds it.
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(windows_, [](const auto& made) { return !made->alive(); });
    windows_.push_back(window);
  }
  window->create();
  return window;
}

std::vector<std::shared_ptr<HeadlessWindow>> HeadlessWindowToolkit::windows() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(windows_, [](const auto& made) { return !made->alive(); });
  return windows_;
}

}  // namespace vantor::platform
