/*
 * Maps each plugin setting to a section and key of one INI file and turns the stored text into the
 * type its caller needs. An object holds only the file's path, and each accessor opens its own
 * IniFile on it, so separate objects for the same directory see the same settings. Per-bot
 * settings use the application id as the section, while the shared ones have fixed sections.
 * Numeric limits pass through one strict parser that falls back to a default.
 */
#include "core/plugin_config.h"

#include <charconv>

#include "core/data_directory.h"
#include "platform/ini_file.h"

namespace vantor::core {
namespace {

constexpr std::string_view kRelayKeyKey = "秘钥";
constexpr std::string_view kButtonIdKey = "按钮ID";
constexpr std::string_view kIgnoreAtKey = "不接at";
constexpr std::string_view kIgnoreAtDefault = "0";
constexpr std::string_view kShowSourceSection = "显示来源";
constexpr std::string_view kShowSourceKey = "显示来源";
// Reading compares against this exact text, so any other stored value, such as "1" or "true",
// counts as off.
constexpr std::string_view kOn = "真";
constexpr std::string_view kOff = "假";
constexpr std::string_view kShareNoteSection = "ShareNote";
constexpr std::string_view kShareNoteHostKey = "Host";
constexpr std::string_view kShareNoteKeyKey = "Key";
constexpr std::string_view kLimitsSection = "Limits";
constexpr std::string_view kRelayQueueBytesKey = "RelayQueueBytes";
constexpr std::string_view kVoiceToolTimeoutKey = "VoiceToolTimeoutSeconds";

// The value of a decimal text of nothing but digits, when it is above 0 and
// fits; otherwise `fallback`.
template <typename Number>
Number positiveNumber(std::string_view text, Number fallback) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing characters, so "60s" gives the fallback although 60 was parsed.
  // A minus sign is accepted by from_chars, so "-5" is caught by the value test, as is "0".
  // Leading spaces or a plus sign fail to parse.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) {
    return fallback;
  }
  return value;
}

}  // namespace

PluginConfig::PluginConfig(std::string_view dataDirectory)
    : path_(dataFilePath(dataDirectory, kPluginConfigFileName)) {}

std::string PluginConfig::relayKey(std::string_view section) const {
  return platform::IniFile(path_).read(section, kRelayKeyKey);
}

bool PluginConfig::writeRelayKey(std::string_view section, std::string_view relayKey) const {
  return platform::IniFile(path_).write(section, kRelayKeyKey, relayKey);
}

std::string PluginConfig::buttonId(std::string_view appId) const {
  return platform::IniFile(path_).read(appId, kButtonIdKey);
}

bool PluginConfig::writeButtonId(std::string_view appId, std::string_view buttonId) const {
  return platform::IniFile(path_).write(appId, kButtonIdKey, buttonId);
}

std::string PluginConfig::ignoreAtSetting(std::string_view appId) const {
  // The default covers only a missing entry, so callers may also get an empty text and should not
  // assume "0" or "1".
  return platform::IniFile(path_).read(appId, kIgnoreAtKey, kIgnoreAtDefault);
}

bool PluginConfig::writeIgnoreAtSetting(std::string_view appId, std::string_view value) const {
  return platform::IniFile(path_).write(appId, kIgnoreAtKey, value);
}

std::string PluginConfig::showSourceText() const {
  return platform::IniFile(path_).read(kShowSourceSection, kShowSourceKey);
}

bool PluginConfig::showSource() const {
  // A missing entry reads as the empty text and therefore means off.
  return showSourceText() == kOn;
}

bool PluginConfig::writeShowSource(bool on) const {
  return platform::IniFile(path_).write(kShowSourceSection, kShowSourceKey, on ? kOn : kOff);
}

std::string PluginConfig::shareNoteHost() const {
  return platform::IniFile(path_).read(kShareNoteSection, kShareNoteHostKey);
}

std::string PluginConfig::shareKey() const {
  return platform::IniFile(path_).read(kShareNoteSection, kShareNoteKeyKey);
}

int64_t PluginConfig::relayQueueBytes() const {
  // Parsed as 64 bits, so limits above 2 GiB work: "3000000000" is taken as it stands. Without a
  // usable value the limit is 64 << 20, or 67108864 bytes.
  return positiveNumber<int64_t>(platform::IniFile(path_).read(kLimitsSection, kRelayQueueBytesKey),
                                 kDefaultRelayQueueBytes);
}

int PluginConfig::voiceToolTimeoutSeconds() const {
  // Parsed as int, so a number too large for that type, such as "3000000000", gives 60 seconds
  // instead of a wrapped value.
  return positiveNumber<int>(platform::IniFile(path_).read(kLimitsSection, kVoiceToolTimeoutKey),
                             kDefaultVoiceToolTimeoutSeconds);
}

}  // namespace vantor::core
