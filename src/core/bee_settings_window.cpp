/*
 * Lays out the settings window for one bot and turns its events into reads and writes of the
 * plugin configuration. Creation resolves the bot's application id and fills the controls; later
 * edits of the button id are stored under that same id. Each handler opens its own PluginConfig,
 * so nothing but the id is kept between events.
 */
#include "core/bee_settings_window.h"

#include <array>
#include <utility>

#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/settings_windows.h"
#include "host/host_adapter.h"

namespace vantor::core {
namespace {

using platform::ControlKind;
using platform::ControlSpec;

// The size 6 must match the entries, since a missing one would leave an empty control at the end.
// The last two name kBeeGroupBox and fit its 216 by 64 size: the edit box ends at 63 + 144 = 207.
constexpr std::array<ControlSpec, 6> kControls{{
    {kBeeRelayKeyLabel, ControlKind::kLabel, "标签1", "秘钥：", {8, 8, 64, 24}},
    {kBeeRelayKeyBox, ControlKind::kEditBox, "编辑框1", "*", {40, 9, 184, 22}},
    {kBeeShowSourceCheckBox,
     ControlKind::kCheckBox,
     "选择框2",
     "显示来源机器人QQ",
     {16, 32, 136, 24}},
    {kBeeGroupBox, ControlKind::kGroupBox, "分组框1", "新版无限", {16, 56, 216, 64}},
    {kBeeButtonIdLabel, ControlKind::kLabel, "标签2", "按钮ID", {20, 23, 40, 24}, kBeeGroupBox},
    {kBeeButtonIdBox, ControlKind::kEditBox, "编辑框2", "", {63, 24, 144, 24}, kBeeGroupBox},
}};

}  // namespace

BeeSettingsWindow::BeeSettingsWindow(std::string robotKey,
                                     std::function<void(platform::ToolkitWindow&)> onEnded)
    : robotKey_(std::move(robotKey)), onEnded_(std::move(onEnded)) {}

BeeSettingsWindow::~BeeSettingsWindow() = default;

// Built on the first call and shared by later ones; the control table has static storage, so the
// layout may refer to it.
const platform::WindowSpec& BeeSettingsWindow::windowSpec() {
  static const platform::WindowSpec layout{kPluginDisplayName, {50, 50, 254, 156}, kControls};
  return layout;
}

void BeeSettingsWindow::onCreated(platform::ToolkitWindow& window) {
  onBeeSettingsCreated(window);
}

// Edits in the relay key box are ignored, so that key is shown but never stored from here.
void BeeSettingsWindow::onTextEdited(platform::ToolkitWindow& window, platform::ControlId control) {
  if (control == kBeeButtonIdBox)
    onBeeButtonIdChanged(window);
}

void BeeSettingsWindow::onClicked(platform::ToolkitWindow& window, platform::ControlId control) {
  if (control == kBeeShowSourceCheckBox)
    onBeeShowSourceClicked(window);
}

void BeeSettingsWindow::onItemChosen(platform::ToolkitWindow&, platform::ControlId) {}

// An empty callback is allowed; calling it unchecked would throw std::bad_function_call.
void BeeSettingsWindow::onDestroyed(platform::ToolkitWindow& window) {
  if (onEnded_)
    onEnded_(window);
}

void BeeSettingsWindow::onBeeSettingsCreated(platform::ToolkitWindow& window) {
  // Must come first: the relay key and button id below are looked up by this id, and later edits
  // are written under it.
  appId_ = host::getAppId(robotKey_);
  const PluginConfig config(dataDirectory());
  window.setText(kBeeRelayKeyBox, config.relayKey(appId_));
  window.setChecked(kBeeShowSourceCheckBox, iniTextToBool(config.showSourceText()));
  window.setText(kBeeButtonIdBox, config.buttonId(appId_));
}

void BeeSettingsWindow::onBeeButtonIdChanged(platform::ToolkitWindow& window) {
  // The window has no place to show a failed write; the file keeps the old setting.
  (void)PluginConfig(dataDirectory()).writeButtonId(appId_, window.text(kBeeButtonIdBox));
}

// No application id is passed, so unlike the button id this option is not kept per bot.
void BeeSettingsWindow::onBeeShowSourceClicked(platform::ToolkitWindow& window) {
  (void)PluginConfig(dataDirectory()).writeShowSource(window.checked(kBeeShowSourceCheckBox));
}

}  // namespace vantor::core
