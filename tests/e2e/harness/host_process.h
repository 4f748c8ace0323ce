// HostProcess: one run of the simulated host (tools/simulated_host) for an
// end-to-end scenario. It copies the host program into a fresh temporary run
// folder (so the plugin's RunDirectory and data folder are the scenario's
// own), starts it, and drives it: load the plugin, call its exports by their
// GBK names, script the host's replies, wait for the host calls the plugin
// makes (log lines are call 1), read the process's thread and handle counts,
// unload, end. The run folder is removed when the object goes.
//
// The host reads the bytes that media calls hand it, inside the call: the
// memory block of cz calls 3, 4, 11, 12 and 24, the file whose path Bee call
// 36 names; each such HostCall carries what it read (HandedBytes). On request
// the run folder's "main" gets the voice tools the plugin runs: ffmpeg.exe and
// the SILK decoder's test double as silk_v3_decoder.exe.
//
// Texts are GBK bytes in std::string, as the plugin reads and writes them;
// file paths are std::filesystem::path.
//
// Typical use:
//   HostProcess host(HostFlavour::kCz);
//   ASSERT_TRUE(host.load());                      // the real plugin
//   auto info = host.init();                        // cz_初始化(robotKey())
//   host.enable();
//   ASSERT_TRUE(host.waitForLog("线程池创建成功！"));
//   host.disable();
//
// Thread-safe: every method may be called from any thread; commands are sent
// one at a time and each waits for its answer.
#ifndef VANTOR_TESTS_E2E_HARNESS_HOST_PROCESS_H_
#define VANTOR_TESTS_E2E_HARNESS_HOST_PROCESS_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"

namespace vantor::e2e {

enum class HostFlavour { kBee, kCz };

// The host's field separator: "%@#bee#@%" or "%@#cheng#@%".
std::string_view hostSeparator(HostFlavour flavour);

// Returns the 64-bit FNV-1a hash of `bytes` in 16 lower-case hexadecimal
// digits, as the host records what a call handed it.
std::string hostBytesHash(std::string_view bytes);

// The bytes a call handed the host beside its text, as the host read them
// while the call ran.
struct HandedBytes {
  bool readable = false;  // false: the named file could not be read, or the
                          // block's fields named no block
  size_t length = 0;
  std::string hash;  // hostBytesHash of the bytes
  std::string head;  // their first 16 bytes (all of them when fewer)

  // True when the bytes are `bytes` (by length and hash).
  bool holds(std::string_view bytes) const {
    return readable && length == bytes.size() && hash == hostBytesHash(bytes);
  }
};

// One call of the host's API routine, as the host recorded it.
struct HostCall {
  unsigned long long sequence = 0;  // 0, 1, 2, ... in the order of the calls
  unsigned long long thread = 0;    // the calling thread's system id
  std::chrono::system_clock::time_point time;
  std::vector<std::string> fields;  // split at the separator; fields[0] the number
  // For the media calls the host reads (see the top of this file).
  std::optional<HandedBytes> handed;

  // The call number, or -1 when the request does not start with one.
  int number() const;
  // Returns fields[index], or the empty text.
  std::string field(size_t index) const;
};

// The answer of an export call.
struct EntryResult {
  bool ok = false;                    // the host found the export and called it
  std::string error;                  // the host's word when not ok
  uintptr_t value = 0;                // the export's 32-bit (natively: pointer-sized) result
  std::chrono::microseconds took{0};  // how long the call ran inside the host
  std::optional<std::string> text;    // the text at `value`, when asked for
};

struct ProcessCounts {
  unsigned long threads = 0;
  unsigned long handles = 0;  // Windows: the process's handles; natively its open files
};

class HostProcess {
 public:
  static constexpr std::chrono::milliseconds kWait{10000};

  struct Options {
    // Added to the host's environment (natively, for example, SSL_CERT_FILE).
    std::vector<std::pair<std::string, std::string>> environment;
    // Gives the run folder the voice tools (installVoiceTools).
    bool voiceTools = false;
  };

  explicit HostProcess(HostFlavour flavour);
  HostProcess(HostFlavour flavour, Options options);
  // Kills the host when it still runs, then removes the run folder.
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  HostFlavour flavour() const { return flavour_; }
  // False when the host program could not be copied or started.
  bool running() const;

  // The run folder, holding the host program (RunDirectory).
  const std::filesystem::path& runDirectory() const { return runDirectory_; }
  // Puts ffmpeg.exe (natively Debian's ffmpeg, under Wine the 32-bit Windows
  // one) and silk_v3_decoder.exe (the SILK decoder's test double) into the
  // run folder's "main", where the plugin's voice conversion runs them; true
  // when both are there. May be called at any time before a voice request.
  bool installVoiceTools() const;

  // RunDirectory\plugin_data\Qd·Vantor·后端, the plugin's data folder.
  std::filesystem::path dataDirectory() const;
  // The bytes of a file in the data folder (`name` is UTF-8); nothing when
  // it is missing.
  std::optional<std::string> readDataFile(std::string_view name) const;

  // Loads a library; by default the plugin.
  bool load(const std::filesystem::path& library);
  bool load();
  // Unloads the library.
  bool freeLibrary();

  // Calls the export `gbkName` with `arguments` (nullopt passes a null
  // pointer); `readText` reads the zero-terminated text at the result. Runs on
  // the host's command thread, which serves window messages while idle.
  EntryResult call(std::string_view gbkName,
                   const std::vector<std::optional<std::string>>& arguments, bool readText = false,
                   std::chrono::milliseconds timeout = kWait);

  // The same, after keeping the host's command thread busy for `busy` without
  // serving its window messages: a host call that needs that thread (see
  // routeThroughWindowThread) then waits until the export serves them.
  EntryResult callAfterBusyPause(std::chrono::milliseconds busy, std::string_view gbkName,
                                 const std::vector<std::optional<std::string>>& arguments,
                                 std::chrono::milliseconds timeout = kWait);

  // The routine's address as the host writes it into the key's "api".
  std::string apiText() const { return apiText_; }
  // A RobotKey JSON text naming the host's routine, with "plugin_id",
  // "msg_id", "event_id" and "app_id" (and `extra` members, all strings).
  std::string robotKey(const std::vector<std::pair<std::string, std::string>>& extra = {}) const;
  static constexpr std::string_view kPluginId = "plugin-e2e";
  static constexpr std::string_view kAppId = "102030";

  // The lifecycle exports of this host with robotKey() as the argument.
  EntryResult init();  // the PluginInfo text in .text
  EntryResult enable();
  EntryResult disable();
  EntryResult unload();
  // The GBK names of this host's lifecycle exports.
  std::string_view initName() const;
  std::string_view enableName() const;
  std::string_view disableName() const;
  std::string_view unloadName() const;

  // The GBK path text of a file of the data folder, as the plugin names it
  // (for platform::IniFile and the files layer).
  std::string gbkDataPath(std::string_view gbkName) const;

  // Scripts the host's reply for `callNumber`; nullopt answers with a null pointer.
  void setReply(int callNumber, std::optional<std::string> reply);
  // The reply for every number without a script (the empty text at first).
  void setDefaultReply(std::optional<std::string> reply);
  // Windows: calls of `callNumber` first wait until the host's command thread
  // serves a window message (SendMessage), as a real host's window code does.
  // Natively this has no effect.
  void routeThroughWindowThread(int callNumber, bool on = true);

  std::vector<HostCall> calls() const;
  // The texts of every log call (call 1, fields[2]) so far.
  std::vector<std::string> logs() const;
  // Waits until a call after the first `from` calls satisfies `match`;
  // returns it.
  std::optional<HostCall> waitForCall(const std::function<bool(const HostCall&)>& match,
                                      std::chrono::milliseconds timeout = kWait, size_t from = 0);
  // Waits until `count` log texts so far start with `gbkPrefix`.
  bool waitForLog(std::string_view gbkPrefix, std::chrono::milliseconds timeout = kWait,
                  size_t count = 1);
  // Returns how many log texts start with `gbkPrefix`.
  size_t logCount(std::string_view gbkPrefix) const;

  std::optional<ProcessCounts> counts();

  // Asks the host to return `code` from its main function (the plugin stays
  // loaded unless freeLibrary() ran) and returns the process's exit code;
  // nothing when it did not end in time.
  std::optional<int> exit(int code = 0, std::chrono::milliseconds timeout = kWait);

 private:
  std::optional<std::string> command(const std::string& line,
                                     std::chrono::milliseconds timeout = kWait);
  EntryResult callWith(const std::string& prefix, std::string_view gbkName,
                       const std::vector<std::optional<std::string>>& arguments, bool readText,
                       std::chrono::milliseconds timeout);
  void readOutput();
  void takeLine(const std::string& line);
  size_t countLogsLocked(std::string_view gbkPrefix) const;  // REQUIRES: lock_ held

  HostFlavour flavour_;
  std::filesystem::path runDirectory_;
  std::unique_ptr<testing::ChildProcess> child_;
  std::thread reader_;
  std::string apiText_;

  std::mutex commandLock_;  // one command at a time
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> answers_;
  std::vector<HostCall> calls_;
  // "B" records whose call record has not come yet, by sequence.
  std::vector<std::pair<unsigned long long, HandedBytes>> handedAhead_;
  bool outputEnded_ = false;
};

// "x" + hexadecimal bytes, "~" for nothing: the host program's text tokens.
std::string hostToken(const std::optional<std::string>& text);

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_HOST_PROCESS_H_
