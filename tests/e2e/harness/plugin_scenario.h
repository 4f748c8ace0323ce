// PluginScenario: the usual set-up of a whole-plugin scenario. It starts a
// relay server, a share-note service whose note holds the relay server's
// address, trusts the service's test authority for the host, starts a
// HostProcess with the plugin loaded, and writes the share-note settings
// ("配置.ini", section "ShareNote", keys "Host" and "Key") into the data folder
// before anything else runs. The scenario then calls init and enable itself
// (or connect(), which does both and waits for the relay handshake).
//
// Typical use:
//   PluginScenario run(HostFlavour::kCz);
//   ASSERT_TRUE(run.ready());
//   ASSERT_TRUE(run.connect());
//   run.relay().send(u8text(u8"{\"AppID\":\"102030\",\"code\":\"7\",\"Group\":\"5\"}"));
//   EXPECT_TRUE(run.host().waitForLog("重新绑定->5"));
//
// Thread-safe as its parts are (see HostProcess, RelayServer, ShareNoteService).
#ifndef VANTOR_TESTS_E2E_HARNESS_PLUGIN_SCENARIO_H_
#define VANTOR_TESTS_E2E_HARNESS_PLUGIN_SCENARIO_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/host_process.h"
#include "harness/relay_server.h"
#include "harness/share_note_service.h"
#include "support/tls_front.h"

namespace vantor::e2e {

// Returns the bytes of a u8 literal as a std::string (frames to and from the
// relay server are UTF-8; narrow literals compile to GBK).
std::string u8text(std::u8string_view text);

// The key as the log shows it: up to and including its last "_", a star for
// each character but the last two, then those two ("Cz_123456" -> "Cz_****56").
std::string maskedRelayKey(std::string_view key);

class PluginScenario {
 public:
  static constexpr std::string_view kShareKey = "abcd1234";
  // The address in the note: the plugin appends its key, so the relay server
  // sees it at the end of the path.
  static constexpr std::string_view kRelayPath = "/ws?from=note&key=";

  explicit PluginScenario(HostFlavour flavour, bool loadPlugin = true);
  ~PluginScenario();
  PluginScenario(const PluginScenario&) = delete;
  PluginScenario& operator=(const PluginScenario&) = delete;

  // True when every server and the host started and the plugin loaded.
  bool ready() const { return ready_; }

  HostProcess& host() { return *host_; }
  RelayServer& relay() { return relay_; }
  ShareNoteService& shareNote() { return shareNote_; }

  // Init, enable, then waits for the relay handshake and the plugin's
  // connected log line.
  bool connect(std::chrono::milliseconds timeout = std::chrono::seconds(15));

  // A value of "配置.ini" (GBK section and key); the empty text when missing.
  std::string config(std::string_view section, std::string_view key) const;
  bool writeConfig(std::string_view section, std::string_view key, std::string_view value) const;
  // The RelayKey as stored: section "Cz" on cz, the application id on Bee.
  std::string relayKey() const;

 private:
  RelayServer relay_;
  ShareNoteService shareNote_;
  std::unique_ptr<testing::TrustedAuthority> authority_;
  std::unique_ptr<HostProcess> host_;
  bool ready_ = false;
};

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_PLUGIN_SCENARIO_H_
