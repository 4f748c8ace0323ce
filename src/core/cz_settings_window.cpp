/*
 * Shows the settings of a host that runs several bots, and stores the button id of whichever bot
 * is chosen. Creation loads the shared settings, then asks the host for its bots and fills the
 * list, keeping the application ids in appIds_. Choosing an item loads that bot's button id, and
 * editing the box writes it back. Both go through chosenAppId, which turns the list's current
 * choice into an id.
 */
#include "core/cz_settings_window.h"

#include <array>
#include <utility>

#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/settings_windows.h"
#include "host/cz_host_api.h"
#include "host/host_adapter.h"
#include "json/json_document.h"

namespace vantor::core {
namespace {

using platform::ControlKind;
using platform::ControlSpec;

// The group box stands before the six controls that name it as their last value. The size 10 must
// follow the number of entries.
constexpr std::array<ControlSpec, 10> kControls{{
    {kCzRelayKeyLabel, ControlKind::kLabel, "标签1", "秘钥：", {0, 0, 64, 24}},
    {kCzRelayKeyBox, ControlKind::kEditBox, "编辑框1", "*", {32, 1, 184, 22}},
    {kCzShowSourceCheckBox,
     ControlKind::kCheckBox,
     "选择框2",
     "显示来源机器人QQ",
     {8, 24, 136, 24}},
    {kCzGroupBox, ControlKind::kGroupBox, "分组框1", "配置", {0, 48, 216, 88}},
    {kCzRobotListLabel, ControlKind::kLabel, "标签3", "请选择机器人", {6, 14, 80, 24}, kCzGroupBox},
    {kCzRobotListBox, ControlKind::kDropDownList, "组合框1", "", {80, 16, 120, 20}, kCzGroupBox},
    {kCzButtonIdLabel, ControlKind::kLabel, "标签2", "按钮ID", {6, 55, 40, 24}, kCzGroupBox},
    {kCzButtonIdBox, ControlKind::kEditBox, "编辑框2", "", {47, 56, 144, 24}, kCzGroupBox},
    {kCzOwnBotQqLabel, ControlKind::kLabel, "标签4", "本官机QQ", {8, 32, 56, 24}, kCzGroupBox},
    {kCzOwnBotQqBox, ControlKind::kEditBox, "编辑框3", "", {66, 32, 120, 24}, kCzGroupBox},
}};

}  // namespace

CzSettingsWindow::CzSettingsWindow(std::string robotKey,
                                   std::function<void(platform::ToolkitWindow&)> onEnded)
    : robotKey_(std::move(robotKey)), onEnded_(std::move(onEnded)) {}

CzSettingsWindow::~CzSettingsWindow() = default;

const platform::WindowSpec& CzSettingsWindow::windowSpec() {
  static const platform::WindowSpec layout{kPluginDisplayName, {50, 50, 229, 177}, kControls};
  return layout;
}

void CzSettingsWindow::onCreated(platform::ToolkitWindow& window) {
  onCzSettingsCreated(window);
}

void CzSettingsWindow::onTextEdited(platform::ToolkitWindow& window, platform::ControlId control) {
  // The relay key box and the own-bot box store nothing.
  if (control == kCzButtonIdBox)
    onCzButtonIdChanged(window);
}

void CzSettingsWindow::onClicked(platform::ToolkitWindow& window, platform::ControlId control) {
  if (control == kCzShowSourceCheckBox)
    onCzShowSourceClicked(window);
}

void CzSettingsWindow::onItemChosen(platform::ToolkitWindow& window, platform::ControlId control) {
  if (control == kCzRobotListBox)
    onCzRobotSelected(window);
}

// The callback may be empty, and calling an empty std::function throws.
void CzSettingsWindow::onDestroyed(platform::ToolkitWindow& window) {
  if (onEnded_)
    onEnded_(window);
}

// The relay key comes from one fixed section rather than a bot's own. No button id is loaded here,
// because that needs a chosen bot.
void CzSettingsWindow::onCzSettingsCreated(platform::ToolkitWindow& window) {
  const PluginConfig config(dataDirectory());
  window.setText(kCzRelayKeyBox, config.relayKey(kCzRelayKeySection));
  window.setChecked(kCzShowSourceCheckBox, iniTextToBool(config.showSourceText()));
  fillRobotList(window);
}

// The list and appIds_ are cleared and filled together, because each item's value is an index into
// appIds_; clearing only one would tie items to the wrong bots.
void CzSettingsWindow::fillRobotList(platform::ToolkitWindow& window) {
  window.clearItems(kCzRobotListBox);
  appIds_.clear();
  std::string bots = host::CzHostApi().getBotList(robotKey_);
  // The log may rewrite the text; the list is read from what was logged.
  host::hostLog(robotKey_, bots);
  json::JsonDocument document;
  document.parse(bots);
  const int32_t count = document.getCount("data");
  for (int32_t i = 0; i < count; ++i) {
    // For i = 0 this gives "data[0].", so the fields read are "data[0].APPID" and "data[0].昵称".
    const std::string item = "data[" + std::to_string(i) + "].";
    std::string appId = document.getText(item + "APPID");
    // The text is built before appId is moved from on the next line.
    const std::string text = document.getText(item + "昵称") + "(" + appId + ")";
    // Stored before the item is added, so size() - 1 is its own index: the first bot gets 0. A bot
    // without an id still takes a slot, which keeps the indexes in step.
    appIds_.push_back(std::move(appId));
    window.addItem(kCzRobotListBox, text, appIds_.size() - 1);
  }
}

std::optional<std::string> CzSettingsWindow::chosenAppId(
    const platform::ToolkitWindow& window) const {
  const std::optional<uintptr_t> chosen = window.chosenItemValue(kCzRobotListBox);
  // The order matters: the value is read only when there is one, and used as an index only when in
  // range. With three bots, 0 to 2 pass and 3 is refused.
  if (!chosen || *chosen >= appIds_.size() || appIds_[*chosen].empty())
    return std::nullopt;
  return appIds_[*chosen];
}

// A choice without a usable id disables the button id box and leaves its text alone. Otherwise the
// text is replaced, so the box shows the chosen bot's setting and not that of the bot before.
void CzSettingsWindow::onCzRobotSelected(platform::ToolkitWindow& window) {
  const std::optional<std::string> appId = chosenAppId(window);
  if (!appId) {
    window.setEnabled(kCzButtonIdBox, false);
    return;
  }
  window.setEnabled(kCzButtonIdBox, true);
  window.setText(kCzButtonIdBox, PluginConfig(dataDirectory()).buttonId(*appId));
}

// The choice is looked up again on each edit, so the write goes to the bot chosen at that moment.
void CzSettingsWindow::onCzButtonIdChanged(platform::ToolkitWindow& window) {
  // Before a bot is chosen the box belongs to no bot's section.
  if (const std::optional<std::string> appId = chosenAppId(window))
    (void)PluginConfig(dataDirectory()).writeButtonId(*appId, window.text(kCzButtonIdBox));
}

// Applies whether or not a bot is chosen, since the option is written without an application id.
void CzSettingsWindow::onCzShowSourceClicked(platform::ToolkitWindow& window) {
  // The window has no place to show a failed write; the file keeps the old setting.
  (void)PluginConfig(dataDirectory()).writeShowSource(window.checked(kCzShowSourceCheckBox));
}

}  // namespace vantor::core
