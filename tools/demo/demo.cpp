// The demo: one short session of a bot operator's day with the real plugin
// library loaded into the simulated cz host. Loopback servers stand in for the
// relay server, the share-note service and a media server, so nothing leaves
// the machine. Every step prints what the plugin did (its log lines and host
// calls, GBK shown as UTF-8) and is checked; the exit code is 0 only when
// every step gave what it should.
//
// Single-threaded apart from the harness's own threads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "harness/build_paths.h"
#include "harness/plugin_scenario.h"
#include "platform/codec.h"
#include "support/http_test_server.h"

namespace vantor::e2e {
namespace {

using namespace std::chrono_literals;

// Drives one fixed script, Demo::run, in which later steps build on the state left by earlier
// ones: the click puts the group on the pending list, the bind message ties number 5 to it, and
// the relay requests then address group 5. An action is followed by a wait or a file read, and
// check() prints the new host calls before its verdict. A failed check is counted and the script
// goes on; only a failed start ends it early.
constexpr std::string_view kGroupOpenid = "GROUP_OPENID_DEMO";
// Used for the bind message only. The relay requests in run() spell out "Group":"5" themselves, so
// both must change together.
constexpr std::string_view kGroupNumber = "5";
constexpr size_t kShownFieldLength = 400;

// Converts first and splits afterwards, so the search for line breaks works on UTF-8. "a\r\nb"
// becomes "a", a line feed, the margin and "b"; a CR without LF after it stays.
std::string shown(std::string_view gbk) {
  std::string text = platform::gbkToUtf8(gbk);
  // Keep each call on its own lines: host texts break lines with CR LF.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    out += text[i];
    if (text[i] == '\n')
      out += "            | ";
  }
  return out;
}

// Writes by length, so a NUL byte inside a text does not cut it short, and flushes so that lines
// already printed survive a crash.
void say(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class Demo {
 public:
  int run();

 private:
  // Prints the host calls made since the last report.
  void reportCalls();
  bool check(bool ok, const std::string& what);
  void step(const std::string& title);
  // Waits for a call `number` among the calls after the first `from`.
  std::optional<HostCall> waitForCall(int number, size_t from);
  // Take this count before triggering an action and pass it to waitForCall: taken afterwards, it
  // could already include the awaited call, which would then be skipped.
  size_t callCount() { return scenario_.host().calls().size(); }
  void click();
  void groupMessage(std::string_view gbkText);
  void printDataFiles();

  PluginScenario scenario_{HostFlavour::kCz};
  testing::HttpTestServer media_;
  // Index of the first host call not yet printed; it only grows.
  size_t reported_ = 0;
  int failures_ = 0;
};

void Demo::reportCalls() {
  // Works on a snapshot: calls that arrive while it prints wait for the next report.
  const std::vector<HostCall> calls = scenario_.host().calls();
  for (; reported_ < calls.size(); ++reported_) {
    const HostCall& call = calls[reported_];
    // Call 1 is the plugin's log call, with the text in field 2; it is shown in full, without the
    // length limit below.
    if (call.number() == 1) {
      say("    log     | " + shown(call.field(2)));
      continue;
    }
    say("    call " + std::to_string(call.number()) + (call.number() < 10 ? "  " : " ") + "|");
    // Starts at 1 because field 0 is the call number, already printed above.
    for (size_t i = 1; i < call.fields.size(); ++i) {
      std::string field = call.fields[i];
      // The limit counts GBK bytes, before conversion: 400 bytes are shown whole, 401 become the
      // first 400 and "...".
      if (field.size() > kShownFieldLength)
        field = field.substr(0, kShownFieldLength) + "...";
      say((i < 10 ? "      [" : "     [") + std::to_string(i) + "]   | " + shown(field));
    }
  }
}

bool Demo::check(bool ok, const std::string& what) {
  reportCalls();
  say(std::string(ok ? "  ok   " : "  FAIL ") + what);
  if (!ok)
    ++failures_;
  return ok;
}

// Reports first, so that late calls of the previous step appear under that step's title.
void Demo::step(const std::string& title) {
  reportCalls();
  say("");
  say("== " + title);
}

// `from` is an index into the whole call list. The result may be empty, so callers test it before
// they read fields.
std::optional<HostCall> Demo::waitForCall(int number, size_t from) {
  return scenario_.host().waitForCall([&](const HostCall& call) { return call.number() == number; },
                                      10s, from);
}

void Demo::click() {
  HostProcess& host = scenario_.host();
  const EntryResult result =
      host.call("cz_通常事件",
                {host.robotKey(), "", std::string(kGroupOpenid), "", "", "INTERACTION_CREATE", ""});
  check(result.ok, "the host delivered the click" + (result.ok ? "" : ": " + result.error));
}

// The text is the fifth argument and must be GBK. Plain literals in run() serve as such host text,
// while u8text() gives the UTF-8 for the console, the relay's JSON and data file names.
void Demo::groupMessage(std::string_view gbkText) {
  HostProcess& host = scenario_.host();
  const EntryResult result =
      host.call("cz_群聊消息",
                {host.robotKey(), "", std::string(kGroupOpenid), "", std::string(gbkText), ""});
  check(result.ok, "the host delivered the message" + (result.ok ? "" : ": " + result.error));
}

void Demo::printDataFiles() {
  std::vector<std::filesystem::path> files;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(scenario_.host().dataDirectory(), error))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the output the same from run to run.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const std::string name = utf8Path(file.filename());
    say("  -- " + name);
    const std::string bytes = scenario_.host().readDataFile(name).value_or("");
    std::string line;
    // The extra "\n" flushes a last line that has no line break: "a\r\nb" prints "a" and then "b".
    for (const std::string_view part : {std::string_view(bytes), std::string_view("\n")}) {
      for (char c : part) {
        // Splitting before conversion is sound because no second byte of a GBK character equals a
        // line feed.
        if (c == '\n') {
          if (!line.empty() && line.back() == '\r')
            line.pop_back();
          if (!line.empty())
            say("     " + platform::gbkToUtf8(line));
          line.clear();
        } else {
          line += c;
        }
      }
    }
  }
}

int Demo::run() {
  HostProcess& host = scenario_.host();
  say("The plugin: " + utf8Path(pluginLibrary()));
  // An empty library path returns before check() is called. Either way nothing below runs, as it
  // all needs the loaded plugin.
  if (pluginLibrary().empty() || !check(scenario_.ready(),
                                        "relay server, share-note service, media server and the "
                                        "simulated host started; the plugin loaded"))
    return 1;
  say("  relay server      " + scenario_.relay().address(PluginScenario::kRelayPath));
  say("  share-note        https://" + scenario_.shareNote().host());
  say("  media server      " + media_.url("/"));
  say("  run folder        " + utf8Path(host.runDirectory()));

  // 8 signature bytes and 13 of text make 21.
  const std::string picture("\x89PNG\r\n\x1a\n demo picture", 21);
  // The literal is split because the "f" of "ftyp" is a hex digit and would be read as part of
  // \x18. The length 12 is needed because the first byte is NUL, which would otherwise end the
  // string at once.
  std::string video(
      "\x00\x00\x00\x18"
      "ftypmp42",
      12);
  video.resize(4096, '\x2a');
  media_.respond("/demo.png", {200, {{"Content-Type", "image/png"}}, picture});
  media_.respond("/demo.mp4", {200, {{"Content-Type", "video/mp4"}}, video});
  // Replies are scripted before init, so they are in place for the plugin's first call. The reply
  // to 30 comes back in the status report checked below.
  host.setReply(2, "ROBOT1.0");
  host.setReply(3, "ROBOT1.0");
  host.setReply(30, "3天2小时");

  step(u8text(u8"Init (cz_初始化)"));
  const EntryResult info = host.init();
  if (info.text)
    say("    info    | " + shown(*info.text));
  check(info.ok && info.text && !info.text->empty(), "init returned the plugin's information");

  step(u8text(
      u8"Enable (cz_插件启用): the share note gives the relay address, the plugin connects"));
  // waitForHandshakes counts from the server's start, so the wait is for one more than before:
  // with 0 so far, for the first.
  const size_t handshakesBefore = scenario_.relay().targets().size();
  check(host.enable().ok, "enable returned");
  const bool handshake = scenario_.relay().waitForHandshakes(handshakesBefore + 1, 15s);
  const std::string key = scenario_.relayKey();
  check(handshake && !key.empty(), "the relay server saw the handshake with the key " + key);
  const std::vector<std::string> targets = scenario_.relay().targets();
  if (!targets.empty())
    say("  handshake path    " + targets.back());
  check(!targets.empty() && targets.back() == std::string(PluginScenario::kRelayPath) + key,
        "the plugin connected to the note's address with its key appended");
  check(host.waitForLog("(心跳)->连接成功，key：", 15s), "the plugin logged the connection");
  const std::vector<testing::RecordedRequest> lookups = scenario_.shareNote().requests();
  // This initial entry makes the check fail when no lookup came; otherwise the first lookup's own
  // faults replace it, and none means success.
  std::vector<std::string> faults = {"no lookup arrived"};
  if (!lookups.empty())
    faults = ShareNoteService::requestFaults(lookups.front(), PluginScenario::kShareKey);
  for (const std::string& fault : faults)
    say("    share-note lookup: " + fault);
  check(faults.empty(), "the share-note lookup was the service's own request for the note's key");

  step("A member clicks a button in the group (INTERACTION_CREATE)");
  click();
  // Read without waiting, so the plugin must have written the file before its click handler
  // returned.
  check(scenario_.host().readDataFile(u8text(u8"待记录.txt")).value_or("").find(kGroupOpenid) !=
            std::string::npos,
        "the group waits on the pending list");

  step(u8text(u8"The operator binds the group: \"@bot 记录5\""));
  groupMessage(std::string("记录") + std::string(kGroupNumber));
  const std::string binding = host.readDataFile(u8text(u8"记录.txt")).value_or("");
  check(binding.find(kGroupOpenid) != std::string::npos, u8text(u8"记录.txt binds 5 to the group"));

  step("The relay server asks for text with a picture in group 5");
  const std::string pictureUrl = media_.url("/demo.png");
  size_t from = callCount();
  // "你好" in GBK, Base64.
  scenario_.relay().send(
      u8text(
          u8R"({"AppID":"102030","code":"3","Group":"5","Uin":"10001","msg_type":"0","content":"xOO6ww==","pic_url":")") +
      pictureUrl + "\"}");
  const std::optional<HostCall> text = waitForCall(2, from);
  // Fields 2 to 4 are the group, the GBK text and the picture's address; 6 and 7 are the message
  // and event ids that make it a reply.
  check(text && text->field(2) == kGroupOpenid && text->field(3) == "你好" &&
            text->field(4) == pictureUrl && text->field(6) == "msg-e2e" &&
            text->field(7) == "event-e2e",
        u8text(u8"call 2 sent 你好 and the picture into the group, as the reply to the click"));

  step("The relay server asks for a video in group 5");
  from = callCount();
  scenario_.relay().send(u8text(u8R"({"AppID":"102030","code":"4","Group":"5","video_url":")") +
                         media_.url("/demo.mp4") + "\"}");
  const std::optional<HostCall> sentVideo = waitForCall(3, from);
  // Read after the wait for call 3, so that a fetch made before that call is already recorded.
  const std::vector<testing::RecordedRequest> fetched = media_.requests();
  check(std::any_of(fetched.begin(), fetched.end(),
                    [](const testing::RecordedRequest& r) { return r.target == "/demo.mp4"; }),
        "the plugin fetched the video from the media server");
  check(sentVideo && sentVideo->field(2) == kGroupOpenid &&
            sentVideo->field(4) == std::to_string(video.size()),
        "call 3 handed the " + std::to_string(video.size()) + " video bytes to the host");

  step(u8text(u8"The operator asks \"@bot 后端状态\""));
  from = callCount();
  groupMessage("后端状态");
  const std::optional<HostCall> status = waitForCall(2, from);
  // The AppID expected here is the one both relay requests carried.
  check(status && status->field(2) == kGroupOpenid &&
            status->field(3).starts_with("后端AppID：102030") &&
            status->field(3).find("连接状态：正常") != std::string::npos &&
            status->field(3).find("框架运行：3天2小时") != std::string::npos,
        "call 2 answered with the status report");

  step(u8text(u8"Disable (cz_插件禁用)"));
  check(host.disable().ok, "disable returned");
  // The server may notice the end only after disable has returned, hence a wait.
  check(scenario_.relay().waitForClientGone(10s), "the relay connection ended");

  step("The data folder");
  printDataFiles();

  say("");
  say(failures_ == 0 ? "demo: every step gave what it should"
                     : "demo: " + std::to_string(failures_) + " check(s) failed");
  return failures_ == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vantor::e2e

int main() {
#if defined(_WIN32)
  // Text mode would turn each "\n" into "\r\n"; binary mode leaves the bytes as written.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    // Built inside the try block, so an exception from starting the servers or the host is
    // reported too and ends with exit code 1.
    vantor::e2e::Demo demo;
    return demo.run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "demo: unexpected failure\n");
  }
  return 1;
}
