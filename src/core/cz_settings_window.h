// CzSettingsWindow: the cz host's settings window.
//
// Shows the cz relay key, edits the show-source option, lists the host's bots
// and edits the button id of the bot chosen in the list. Each item keeps its
// bot's application id beside its text, so a nickname holding parentheses
// cannot name the wrong bot; until a bot is chosen, the button id box edits
// nothing.
//
// Thread-safe: its events come on the window's thread only.
#ifndef VANTOR_CORE_CZ_SETTINGS_WINDOW_H_
#define VANTOR_CORE_CZ_SETTINGS_WINDOW_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_toolkit.h"

namespace vantor::core {

inline constexpr platform::ControlId kCzRelayKeyLabel = 201;
inline constexpr platform::ControlId kCzRelayKeyBox = 202;
inline constexpr platform::ControlId kCzShowSourceCheckBox = 203;
inline constexpr platform::ControlId kCzGroupBox = 204;
inline constexpr platform::ControlId kCzRobotListLabel = 205;
inline constexpr platform::ControlId kCzRobotListBox = 206;
inline constexpr platform::ControlId kCzButtonIdLabel = 207;
inline constexpr platform::ControlId kCzButtonIdBox = 208;
inline constexpr platform::ControlId kCzOwnBotQqLabel = 209;
inline constexpr platform::ControlId kCzOwnBotQqBox = 210;

class CzSettingsWindow final : public platform::WindowEvents {
 public:
  // `robotKey` is the key the bot list is asked with; `onEnded` runs on the
  // window's thread once the window has ended.
  CzSettingsWindow(std::string robotKey, std::function<void(platform::ToolkitWindow&)> onEnded);
  CzSettingsWindow(const CzSettingsWindow&) = delete;
  CzSettingsWindow& operator=(const CzSettingsWindow&) = delete;
  ~CzSettingsWindow() override;

  // The window and its controls.
  static const platform::WindowSpec& windowSpec();

  void onCreated(platform::ToolkitWindow& window) override;
  void onTextEdited(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onClicked(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onItemChosen(platform::ToolkitWindow& window, platform::ControlId control) override;
  void onDestroyed(platform::ToolkitWindow& window) override;

 private:
  void onCzSettingsCreated(platform::ToolkitWindow& window);
  void fillRobotList(platform::ToolkitWindow& window);
  void onCzRobotSelected(platform::ToolkitWindow& window);
  void onCzButtonIdChanged(platform::ToolkitWindow& window);
  void onCzShowSourceClicked(platform::ToolkitWindow& window);
  // The application id of the chosen bot; nullopt when none (or one without
  // an id) is chosen.
  std::optional<std::string> chosenAppId(const platform::ToolkitWindow& window) const;

  const std::string robotKey_;
  std::vector<std::string> appIds_;  // the list's item values index this
  std::function<void(platform::ToolkitWindow&)> onEnded_;
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_CZ_SETTINGS_WINDOW_H_
