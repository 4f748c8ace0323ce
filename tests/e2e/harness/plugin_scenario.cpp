/*
 * Builds the servers, the test authority and the host in an order where later steps use earlier
 * ones, and sets ready_ only after the last succeeds. A failed step returns early and may leave
 * host_ null, so check ready() before using the host. Settings are read and written straight in
 * the host's data folder.
 */
#include "harness/plugin_scenario.h"

#include <filesystem>

#include "platform/ini_file.h"

namespace vantor::e2e {
namespace {

constexpr std::string_view kConfigFile = "配置.ini";
constexpr std::string_view kRelayKeyName = "秘钥";

}  // namespace

std::string u8text(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

std::string maskedRelayKey(std::string_view key) {
  const size_t underscore = key.rfind('_');
  const size_t kept = underscore == std::string_view::npos ? 0 : underscore + 1;
  // With fewer than two characters after the underscore the star count would wrap, so the key
  // comes back unmasked: "Cz_1" has kept 3 and size 4, below 5.
  if (key.size() < kept + 2)
    return std::string(key);
  return std::string(key.substr(0, kept)) + std::string(key.size() - kept - 2, '*') +
         std::string(key.substr(key.size() - 2));
}

PluginScenario::PluginScenario(HostFlavour flavour, bool loadPlugin) {
  if (relay_.port() == 0 || !shareNote_.ready())
    return;
  shareNote_.setAddress(relay_.address(kRelayPath));
  authority_ = std::make_unique<testing::TrustedAuthority>(shareNote_.front());
  if (!authority_->installed())
    return;
  HostProcess::Options options;
  options.environment = authority_->hostEnvironment();
  host_ = std::make_unique<HostProcess>(flavour, options);
  if (!host_->running())
    return;
  std::error_code error;
  std::filesystem::create_directories(host_->dataDirectory(), error);
  // Written before load() so that the plugin finds its settings from the start.
  if (!writeConfig("ShareNote", "Host", shareNote_.host()) ||
      !writeConfig("ShareNote", "Key", kShareKey))
    return;
  ready_ = !loadPlugin || host_->load();
}

PluginScenario::~PluginScenario() {
  // The host goes first, while the servers it talks to are still there.
  host_.reset();
}

bool PluginScenario::connect(std::chrono::milliseconds timeout) {
  // Counted before enable, so that only a handshake beyond the earlier ones satisfies the wait.
  const size_t before = relay_.targets().size();
  if (!host_->init().ok || !host_->enable().ok)
    return false;
  return relay_.waitForHandshakes(before + 1, timeout) &&
         host_->waitForLog("(心跳)->连接成功，key：", timeout);
}

std::string PluginScenario::config(std::string_view section, std::string_view key) const {
  return platform::IniFile(host_->gbkDataPath(kConfigFile)).read(section, key);
}

bool PluginScenario::writeConfig(std::string_view section, std::string_view key,
                                 std::string_view value) const {
  return platform::IniFile(host_->gbkDataPath(kConfigFile)).write(section, key, value);
}

std::string PluginScenario::relayKey() const {
  return config(host_->flavour() == HostFlavour::kCz ? "Cz" : HostProcess::kAppId, kRelayKeyName);
}

}  // namespace vantor::e2e
