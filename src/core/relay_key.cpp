/*
 * Makes, stores, looks up and masks the relay key. Reading and writing must use the section
 * relayKeySection yields, or a stored key is not found again. ensureRelayKey draws a number only
 * when its section holds no key, while currentRelayKey just reads and creates nothing.
 */
#include "core/relay_key.h"

#include <vector>

#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "host/host_adapter.h"
#include "platform/gbk_bytes.h"
#include "platform/secure_random.h"

namespace vantor::core {
namespace {

// Starting at 100000 makes every number six digits long, so no zero padding is needed.
constexpr uint32_t kLowestKeyNumber = 100000;
constexpr uint32_t kHighestKeyNumber = 999999;

// Byte offsets of the characters of a GBK text, so that a trail byte that
// happens to be "_" is never taken for one.
std::vector<size_t> characterStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t index = 0; index < text.size(); index += platform::gbkCharLength(text, index)) {
    starts.push_back(index);
  }
  return starts;
}

}  // namespace

std::string relayKeySection(host::HostKind host, std::string_view robotKey) {
  if (host == host::HostKind::kBee) {
    return host::getAppId(robotKey);
  }
  return std::string(kCzRelayKeySection);
}

std::optional<std::string> drawRelayKeyNumber() {
  const std::optional<uint32_t> number =
      platform::secureRandomInRange(kLowestKeyNumber, kHighestKeyNumber);
  if (!number) {
    return std::nullopt;
  }
  return std::to_string(*number);
}

std::string ensureRelayKey(std::string_view dataDirectory, host::HostKind host,
                           std::string_view section) {
  const PluginConfig config(dataDirectory);
  std::string key = config.relayKey(section);
  if (!key.empty()) {
    return key;
  }
  const std::optional<std::string> number = drawRelayKeyNumber();
  if (!number) {
    return std::string();
  }
  key = host == host::HostKind::kBee ? std::string(section) + "_" + *number
                                     : std::string(kCzRelayKeyPrefix) + *number;
  // A key that could not be stored is not handed out: the next call would find the section empty
  // and draw another number.
  if (!config.writeRelayKey(section, key)) {
    return std::string();
  }
  return key;
}

std::string currentRelayKey() {
  const host::HostContext& context = host::hostContext();
  return PluginConfig(dataDirectory())
      .relayKey(relayKeySection(context.hostKind(), context.currentRobotKey()));
}

std::string maskRelayKey(std::string_view key) {
  const std::vector<size_t> starts = characterStarts(key);
  size_t firstHidden = 0;  // index into `starts`
  // `i` runs one ahead of the character tested, so the unsigned count can stop at 0 and `i` is
  // already the index after the "_". Without a "_", firstHidden stays 0 and the whole key is
  // treated as the number part.
  for (size_t i = starts.size(); i > 0; --i) {
    if (key[starts[i - 1]] == '_') {
      firstHidden = i;
      break;
    }
  }
  const size_t rest = starts.size() - firstHidden;
  // For "Cz_123456", firstHidden is 3 and rest is 6, so 4 characters are starred and the suffix
  // starts at byte 7.
  const size_t hidden = rest > 2 ? rest - 2 : rest;
  // A key that ends in "_" has no start after it, so key.size() stands in for the offset.
  const size_t keptPrefix = firstHidden < starts.size() ? starts[firstHidden] : key.size();
  const size_t keptSuffix =
      firstHidden + hidden < starts.size() ? starts[firstHidden + hidden] : key.size();
  std::string masked(key.substr(0, keptPrefix));
  masked.append(hidden, '*');
  masked.append(key.substr(keptSuffix));
  return masked;
}

std::string maskRelayKeyIn(std::string_view text, std::string_view key) {
  // An empty key would match at every position without moving `from` on, and the loop below would
  // not end.
  if (key.empty()) {
    return std::string(text);
  }
  const std::string mask = maskRelayKey(key);
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, from)) {
    out.append(text.substr(from, at - from));
    out.append(mask);
    from = at + key.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace vantor::core
