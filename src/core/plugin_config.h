// PluginConfig: the settings file "配置.ini" of the data directory.
//
// Every read goes to the file and every write is made at once; nothing is
// cached, so the host threads, the settings windows and the pool workers see
// each other's changes at their next read.
//
// Thread-safe: each read and write is one atomic INI operation.
#ifndef VANTOR_CORE_PLUGIN_CONFIG_H_
#define VANTOR_CORE_PLUGIN_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::core {

// The section of the cz host's relay key.
inline constexpr std::string_view kCzRelayKeySection = "Cz";
// Bounds of the operator's own limits; out-of-range or unreadable values give the default.
inline constexpr int64_t kDefaultRelayQueueBytes = 64ll << 20;
inline constexpr int kDefaultVoiceToolTimeoutSeconds = 60;

class PluginConfig {
 public:
  explicit PluginConfig(std::string_view dataDirectory);

  // "秘钥" of `section` (Bee: the bot's application id; cz: kCzRelayKeySection).
  std::string relayKey(std::string_view section) const;
  [[nodiscard]] bool writeRelayKey(std::string_view section, std::string_view relayKey) const;

  // "按钮ID" of the bot; the empty text when missing.
  std::string buttonId(std::string_view appId) const;
  [[nodiscard]] bool writeButtonId(std::string_view appId, std::string_view buttonId) const;

  // "不接at" of the bot, read with the default "0" (a stored empty value is
  // the empty text, not "0").
  std::string ignoreAtSetting(std::string_view appId) const;
  [[nodiscard]] bool writeIgnoreAtSetting(std::string_view appId, std::string_view value) const;

  // "显示来源" in the section "显示来源": the stored text, and whether it is "真".
  std::string showSourceText() const;
  bool showSource() const;
  // Stores "真" or "假".
  [[nodiscard]] bool writeShowSource(bool on) const;

  // The share-note settings: "Host" and "Key" of the section "ShareNote".
  // Empty when not set (the built-in defaults then apply).
  std::string shareNoteHost() const;
  std::string shareKey() const;

  // "RelayQueueBytes" of the section "Limits": the most bytes of relay
  // requests that may wait for a worker; kDefaultRelayQueueBytes when unset
  // or not a positive number.
  int64_t relayQueueBytes() const;

  // "VoiceToolTimeoutSeconds" of the section "Limits": how long one voice tool
  // may run; kDefaultVoiceToolTimeoutSeconds when unset or not a positive number.
  int voiceToolTimeoutSeconds() const;

 private:
  std::string path_;
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_PLUGIN_CONFIG_H_
