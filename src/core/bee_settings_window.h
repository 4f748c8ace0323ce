// BeeSettingsWindow: the Bee host's settings window.
//
// Shows the relay key of the bot whose RobotKey opened it, and edits that
// bot's button id and the show-source option. The bot is fixed when the
// window is made: other entry points change the current RobotKey while the
// window is open, and the user's edits must still go to the bot shown.
//
// Thread-safe: its events come on the window's thread only.
#ifndef VANTOR_CORE_BEE_SETTINGS_WINDOW_H_
#define VANTOR_CORE_BEE_SETTINGS_WINDOW_H_

#include <functional>
#include <string>

#include "platform/window_toolkit.h"

namespace vantor::core {

inline constexpr platform::ControlId kBeeRelayKeyLabel = 101;
inline constexpr platform::ControlId kBeeRelayKeyBox = 102;
inline constexpr platform::ControlId kBeeShowSourceCheckBox = 103;
inline constexpr platform::ControlId kBeeGroupBox = 104;
inline constexpr platform::ControlId kBeeButtonIdLabel = 105;
inline constexpr platform::ControlId kBeeButtonIdBox = 106;

class BeeSettingsWindow final : public platform::WindowEvents {
 public:
  // `robotKey` names the bot; `onEnded` runs on the window's thread once the
  // window has ended.
  BeeSettingsWindow(std::string robotKey, std::function<void(platform::ToolkitWindow&)> onEnded);
  BeeSettingsWindow(const BeeSettingsWindow&) = delete;
  BeeSettingsWindow& operator=(const BeeSettingsWindow&) = delete;
  ~BeeSettingsWindow() override;

  // The window and its controls.
  static const platform::WindowSpec& windowSpec();

  void onCreated(platform::ToolkitWindow& window) override;
  void onTextEdited(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onClicked(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onItemChosen(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onDestroyed(platform::ToolkitWindow& window) override;

 private:
  void onBeeSettingsCreated(platform::ToolkitWindow& window);
  void onBeeButtonIdChanged(platform::ToolkitWindow& window);
  void onBeeShowSourceClicked(platform::ToolkitWindow& window);

  const std::string robotKey_;
  std::string appId_;  // of robotKey_, read once when the window is made
  std::function<void(platform::ToolkitWindow&)> onEnded_;
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_BEE_SETTINGS_WINDOW_H_
