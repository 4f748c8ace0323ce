/*
 * Runs the simulated host as a child process in a temporary folder of its own and drives it with
 * text lines. Commands go out through command(), which waits for the answer; a reader thread
 * splits the child's output into lines and files answers, host calls and handed bytes under lock_,
 * waking waiters through changed_. The calls, logs and wait methods read that shared record. The
 * constructor must start the reader before its first command, and the destructor must end the
 * child before it joins the reader.
 */
#include "harness/host_process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "harness/build_paths.h"
#include "platform/codec.h"

namespace vantor::e2e {
namespace {

namespace fs = std::filesystem;

// Export names (GBK, as the literals compile).
constexpr std::string_view kBeeInit = "Bee_初始化";
constexpr std::string_view kBeeEnable = "Bee_插件被启用";
constexpr std::string_view kBeeDisable = "Bee_插件被禁用";
constexpr std::string_view kBeeUnload = "Bee_插件被卸载";
constexpr std::string_view kCzInit = "cz_初始化";
constexpr std::string_view kCzEnable = "cz_插件启用";
constexpr std::string_view kCzDisable = "cz_插件禁用";
constexpr std::string_view kCzUnload = "cz_插件卸载";

// The Bee host answers call 48 with the bot's application id.
constexpr int kBeeAppIdCall = 48;
constexpr int kLogCall = 1;

// Where the requests of the media calls put what they hand the host: the
// field of a cz block's address (its byte count follows), the field of the
// file Bee's voice call names.
struct HandedField {
  // An entry {24, 1} says that call 24 has the block's address in field 1 and so its byte count in
  // field 2. The constructor passes the table for its flavour to the host.
  int call;
  int field;
};
constexpr HandedField kCzBlocks[] = {{3, 3}, {4, 3}, {11, 3}, {12, 3}, {24, 1}};
constexpr HandedField kBeeFiles[] = {{36, 3}};

// Makes `link` name `target`: a link where the file system allows one (the
// Windows ffmpeg is large), a copy otherwise.
bool placeTool(const fs::path& target, const fs::path& link) {
  std::error_code error;
  // A tool already in place counts as success, so installing twice does no harm.
  if (fs::exists(link, error))
    return true;
#if defined(_WIN32)
  fs::create_hard_link(target, link, error);
  if (!error)
    return true;
#else
  fs::create_symlink(target, link, error);
  if (!error)
    return true;
#endif
  // The failed link's error is dropped, so the result speaks for the copy alone.
  error.clear();
  fs::copy_file(target, link, error);
  return !error;
}

// Undoes hostToken: "x4142" gives "AB", a bare "x" an empty text, and "~" or a malformed token
// nothing.
std::optional<std::string> fromToken(std::string_view token) {
  if (token == "~" || token.empty() || token[0] != 'x')
    return std::nullopt;
  std::string bytes;
  // Expects lower-case digits, as hostToken writes them: 'c' gives 12.
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 1; i + 1 < token.size(); i += 2)
    bytes += static_cast<char>(value(token[i]) * 16 + value(token[i + 1]));
  return bytes;
}

// Splitting at blanks loses no field, because tokens are hex and even an empty text is written as
// "x".
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream stream(line);
  for (std::string word; stream >> word;)
    out.push_back(word);
  return out;
}

fs::path freshRunDirectory() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = base / ("vantor-e2e-" + std::to_string(random()));
    // create_directory returns true only if it made the folder, so a name already in use is passed
    // over. After 100 failures the empty path tells the constructor to give up.
    if (fs::create_directory(folder, error))
      return folder;
  }
  return {};
}

}  // namespace

std::string_view hostSeparator(HostFlavour flavour) {
  return flavour == HostFlavour::kBee ? "%@#bee#@%" : "%@#cheng#@%";
}

std::string hostBytesHash(std::string_view bytes) {
  // This is 64-bit FNV-1a: xor the byte, then multiply, with the unsigned overflow as part of the
  // algorithm.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen digits, padded with zeros, and the terminating null.
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

// Keeps null and empty apart on the wire: null is "~", empty is "x", and "AB" is "x4142".
std::string hostToken(const std::optional<std::string>& text) {
  if (!text)
    return "~";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "x";
  // Unsigned, because a GBK byte above 127 would otherwise give a negative index.
  for (unsigned char c : *text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

int HostCall::number() const {
  if (fields.empty() || fields[0].empty())
    return -1;
  int value = 0;
  for (char c : fields[0]) {
    // The bound is checked before another digit is added, so the value cannot pass 10000009 and
    // never overflows.
    if (c < '0' || c > '9' || value > 1000000)
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A missing field reads as empty, so a test may ask for any index without checking the size.
std::string HostCall::field(size_t index) const {
  return index < fields.size() ? fields[index] : std::string();
}

HostProcess::HostProcess(HostFlavour flavour) : HostProcess(flavour, Options{}) {}

// Each early return leaves child_ null. running() is then false and commands return nothing, so a
// failed start shows without an exception.
HostProcess::HostProcess(HostFlavour flavour, Options options) : flavour_(flavour) {
  runDirectory_ = freshRunDirectory();
  if (runDirectory_.empty())
    return;
  const fs::path program = runDirectory_ / simulatedHostProgram().filename();
  std::error_code error;
  fs::copy_file(simulatedHostProgram(), program, error);
  if (error)
    return;
#if !defined(_WIN32)
  // The plugin's globals stay alive when the host ends with it loaded, as
  // they must: that is no leak of the scenario's.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The caller's own options stay and this one is put last: verbosity=1 becomes
  // verbosity=1:detect_leaks=0.
  options.environment.emplace_back(
      "ASAN_OPTIONS",
      (asan != nullptr && *asan != 0 ? std::string(asan) + ":" : std::string()) + "detect_leaks=0");
#endif
  child_ = std::make_unique<testing::ChildProcess>(program, std::vector<std::string>{},
                                                   runDirectory_, options.environment);
  if (!child_->started()) {
    child_.reset();
    return;
  }
  // Started before the first command, whose answer would otherwise never be collected.
  reader_ = std::thread([this] { readOutput(); });
  command("sep " + hostToken(std::string(hostSeparator(flavour))));
  // Kept for robotKey(), which hands it to the plugin with each call.
  if (auto answer = command("api"))
    apiText_ = *answer;
  if (flavour == HostFlavour::kBee) {
    setReply(kBeeAppIdCall, std::string(kAppId));
    for (const HandedField& file : kBeeFiles)
      command("file " + std::to_string(file.call) + " " + std::to_string(file.field));
  } else {
    for (const HandedField& block : kCzBlocks)
      command("block " + std::to_string(block.call) + " " + std::to_string(block.field));
  }
  if (options.voiceTools)
    installVoiceTools();
}

HostProcess::~HostProcess() {
  if (child_) {
    // The end of its input asks the host to finish; it gets three seconds before it is killed.
    child_->closeInput();
    if (!child_->wait(std::chrono::milliseconds(3000)))
      child_->kill();
  }
  // The reader leaves its loop once the child's output ends. It uses child_, so the pointer is
  // reset after the join.
  if (reader_.joinable())
    reader_.join();
  child_.reset();
  if (!runDirectory_.empty()) {
    std::error_code error;
    // Comes last, since a running process can keep its files from being deleted.
    fs::remove_all(runDirectory_, error);
  }
}

bool HostProcess::running() const {
  std::lock_guard lock(lock_);
  return child_ != nullptr && !outputEnded_;
}

bool HostProcess::installVoiceTools() const {
  if (runDirectory_.empty())
    return false;
  const fs::path main = runDirectory_ / u8"main";
  std::error_code error;
  fs::create_directories(main, error);
  // Both, even when the first fails, so that a test sees every missing tool.
  const bool ffmpeg = placeTool(voiceFfmpegProgram(), main / u8"ffmpeg.exe");
  const bool decoder = placeTool(silkDecoderProgram(), main / u8"silk_v3_decoder.exe");
  return ffmpeg && decoder;
}

fs::path HostProcess::dataDirectory() const {
  // The u8 literals matter, since a plain literal would hold the name in GBK.
  return runDirectory_ / u8"plugin_data" / u8"Qd·Vantor·后端";
}

std::optional<std::string> HostProcess::readDataFile(std::string_view name) const {
  std::ifstream file(dataDirectory() / std::u8string(name.begin(), name.end()), std::ios::binary);
  if (!file)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void HostProcess::readOutput() {
  std::string pending;
  std::string chunk;
  while (child_->read(chunk)) {
    // A chunk can end in the middle of a line. After "R ok\nC 1" the line "R ok" is taken and "C
    // 1" waits for the next chunk.
    pending += chunk;
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      takeLine(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  std::lock_guard lock(lock_);
  // Wakes the waiters when the host is gone, so they need not sit out their timeouts.
  outputEnded_ = true;
  changed_.notify_all();
}

// Runs on the reader thread. The first letter tells the kind: R is an answer, B the bytes handed
// over with a call, C the call itself. Lines of another kind, or with too few words, are ignored.
void HostProcess::takeLine(const std::string& line) {
  if (line.rfind("R ", 0) == 0) {
    std::lock_guard lock(lock_);
    answers_.push_back(line.substr(2));
    changed_.notify_all();
    return;
  }
  if (line.rfind("B ", 0) == 0) {
    const std::vector<std::string> parts = words(line);
    if (parts.size() != 3 && parts.size() != 5)
      return;
    HandedBytes handed;
    // Five words carry length, hash and the first bytes; the three-word form leaves readable at
    // its default.
    if (parts.size() == 5) {
      handed.readable = true;
      handed.length = std::stoull(parts[2]);
      handed.hash = parts[3];
      handed.head = fromToken(parts[4]).value_or(std::string());
    }
    std::lock_guard lock(lock_);
    // Parked under the call's sequence number until the matching C line arrives.
    handedAhead_.emplace_back(std::stoull(parts[1]), std::move(handed));
    return;
  }
  if (line.rfind("C ", 0) != 0)
    return;
  const std::vector<std::string> parts = words(line);
  if (parts.size() < 5)
    return;
  HostCall call;
  call.sequence = std::stoull(parts[1]);
  call.thread = std::stoull(parts[2]);
  call.time = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::microseconds(std::stoll(parts[3]))));
  // A null field becomes an empty one here, so tests cannot tell the two apart in a recorded call.
  for (size_t i = 4; i < parts.size(); ++i)
    call.fields.push_back(fromToken(parts[i]).value_or(std::string()));
  std::lock_guard lock(lock_);
  // The host writes a call's "B" record before its call record.
  for (auto ahead = handedAhead_.begin(); ahead != handedAhead_.end(); ++ahead) {
    if (ahead->first == call.sequence) {
      call.handed = std::move(ahead->second);
      handedAhead_.erase(ahead);
      break;
    }
  }
  calls_.push_back(std::move(call));
  changed_.notify_all();
}

std::optional<std::string> HostProcess::command(const std::string& line,
                                                std::chrono::milliseconds timeout) {
  if (!child_)
    return std::nullopt;
  // One command at a time, so that the next answer to arrive belongs to this one. lock_ is not
  // held during the write, because the reader needs it to store the answer.
  std::lock_guard serial(commandLock_);
  size_t before;
  {
    std::lock_guard lock(lock_);
    // Counted before the write, so an answer that comes at once is still seen as new.
    before = answers_.size();
  }
  if (!child_->write(line + "\n"))
    return std::nullopt;
  std::unique_lock lock(lock_);
  if (!changed_.wait_for(lock, timeout, [&] { return answers_.size() > before || outputEnded_; }) ||
      answers_.size() <= before)
    return std::nullopt;
  // "ok" gives an empty text, "ok 0 1500" gives "0 1500", and any other answer gives nothing.
  std::string answer = answers_[before];
  if (answer == "ok")
    return std::string();
  if (answer.rfind("ok ", 0) == 0)
    return answer.substr(3);
  return std::nullopt;
}

bool HostProcess::load(const fs::path& library) {
  return command("load " + hostToken(utf8Path(library)), std::chrono::milliseconds(30000))
      .has_value();
}

bool HostProcess::load() {
  return load(pluginLibrary());
}

bool HostProcess::freeLibrary() {
  return command("free", std::chrono::milliseconds(30000)).has_value();
}

EntryResult HostProcess::call(std::string_view gbkName,
                              const std::vector<std::optional<std::string>>& arguments,
                              bool readText, std::chrono::milliseconds timeout) {
  return callWith("", gbkName, arguments, readText, timeout);
}

EntryResult HostProcess::callAfterBusyPause(
    std::chrono::milliseconds busy, std::string_view gbkName,
    const std::vector<std::optional<std::string>>& arguments, std::chrono::milliseconds timeout) {
  // The pause is added to the timeout, because the answer comes after it.
  return callWith("busy " + std::to_string(busy.count()) + " ", gbkName, arguments, false,
                  timeout + busy);
}

EntryResult HostProcess::callWith(const std::string& prefix, std::string_view gbkName,
                                  const std::vector<std::optional<std::string>>& arguments,
                                  bool readText, std::chrono::milliseconds timeout) {
  std::string line =
      prefix + std::string("call ") + (readText ? "t " : "n ") + hostToken(std::string(gbkName));
  for (const auto& argument : arguments)
    line += " " + hostToken(argument);
  EntryResult result;
  std::optional<std::string> answer = command(line, timeout);
  if (!answer) {
    result.error = "no answer";
    return result;
  }
  const std::vector<std::string> parts = words(*answer);
  if (parts.size() < 2) {
    result.error = "malformed answer";
    return result;
  }
  result.ok = true;
  // An answer "0 1500" means a return value of 0 after 1500 microseconds. A third word, if asked
  // for, is the returned text as a token.
  result.value = static_cast<uintptr_t>(std::stoull(parts[0]));
  result.took = std::chrono::microseconds(std::stoll(parts[1]));
  if (readText && parts.size() > 2)
    result.text = fromToken(parts[2]);
  return result;
}

// Joins the members by hand and escapes nothing, so extra names and values must hold no quotes or
// backslashes.
std::string HostProcess::robotKey(
    const std::vector<std::pair<std::string, std::string>>& extra) const {
  std::vector<std::pair<std::string, std::string>> members = {{"api", apiText_},
                                                              {"plugin_id", std::string(kPluginId)},
                                                              {"msg_id", "msg-e2e"},
                                                              {"event_id", "event-e2e"},
                                                              {"app_id", std::string(kAppId)}};
  members.insert(members.end(), extra.begin(), extra.end());
  std::string json = "{";
  for (const auto& [key, value] : members) {
    if (json.size() > 1)
      json += ",";
    json += "\"" + key + "\":\"" + value + "\"";
  }
  return json + "}";
}

std::string_view HostProcess::initName() const {
  return flavour_ == HostFlavour::kBee ? kBeeInit : kCzInit;
}

std::string_view HostProcess::enableName() const {
  return flavour_ == HostFlavour::kBee ? kBeeEnable : kCzEnable;
}

std::string_view HostProcess::disableName() const {
  return flavour_ == HostFlavour::kBee ? kBeeDisable : kCzDisable;
}

std::string_view HostProcess::unloadName() const {
  return flavour_ == HostFlavour::kBee ? kBeeUnload : kCzUnload;
}

EntryResult HostProcess::init() {
  // The only one of the four that asks for the returned text.
  return call(initName(), {robotKey()}, true);
}

EntryResult HostProcess::enable() {
  return call(enableName(), {robotKey()});
}

EntryResult HostProcess::disable() {
  return call(disableName(), {robotKey()});
}

EntryResult HostProcess::unload() {
  return call(unloadName(), {robotKey()});
}

std::string HostProcess::gbkDataPath(std::string_view gbkName) const {
#if defined(_WIN32)
  const std::wstring wide = dataDirectory().wstring();
  // wchar_t has 16 bits on Windows, so the units carry over one to one.
  std::string folder = platform::utf16ToCodePage(std::u16string(wide.begin(), wide.end()));
#else
  std::string folder = platform::utf8ToGbk(dataDirectory().string());
#endif
  return folder + "\\" + std::string(gbkName);
}

void HostProcess::setReply(int callNumber, std::optional<std::string> reply) {
  // Without a reply the token is "~", which stands for null and not for an empty text.
  command("reply " + std::to_string(callNumber) + " " + hostToken(reply));
}

void HostProcess::setDefaultReply(std::optional<std::string> reply) {
  command("reply * " + hostToken(reply));
}

void HostProcess::routeThroughWindowThread(int callNumber, bool on) {
  command("viaui " + std::to_string(callNumber) + (on ? " 1" : " 0"));
}

std::vector<HostCall> HostProcess::calls() const {
  std::lock_guard lock(lock_);
  // A copy made under the lock, so the caller can walk it while the reader adds more.
  return calls_;
}

std::vector<std::string> HostProcess::logs() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> texts;
  for (const HostCall& call : calls_) {
    if (call.number() == kLogCall)
      texts.push_back(call.field(2));
  }
  return texts;
}

std::optional<HostCall> HostProcess::waitForCall(const std::function<bool(const HostCall&)>& match,
                                                 std::chrono::milliseconds timeout, size_t from) {
  std::unique_lock lock(lock_);
  std::optional<HostCall> found;
  // Kept outside the predicate, so each wake-up looks at the new calls alone. Calls already
  // recorded from index from on count too. match runs with lock_ held and must not call methods
  // that take it.
  size_t seen = from;
  changed_.wait_for(lock, timeout, [&] {
    for (; seen < calls_.size(); ++seen) {
      if (match(calls_[seen])) {
        found = calls_[seen];
        return true;
      }
    }
    return outputEnded_;
  });
  return found;
}

size_t HostProcess::logCount(std::string_view gbkPrefix) const {
  std::lock_guard lock(lock_);
  return countLogsLocked(gbkPrefix);
}

// The caller must hold lock_; this method does not take it.
size_t HostProcess::countLogsLocked(std::string_view gbkPrefix) const {
  size_t count = 0;
  for (const HostCall& call : calls_) {
    if (call.number() == kLogCall && call.field(2).rfind(gbkPrefix, 0) == 0)
      ++count;
  }
  return count;
}

bool HostProcess::waitForLog(std::string_view gbkPrefix, std::chrono::milliseconds timeout,
                             size_t count) {
  std::unique_lock lock(lock_);
  changed_.wait_for(lock, timeout,
                    [&] { return countLogsLocked(gbkPrefix) >= count || outputEnded_; });
  // Counted again, because the wait also ends when the host does, and that alone is no success.
  return countLogsLocked(gbkPrefix) >= count;
}

std::optional<ProcessCounts> HostProcess::counts() {
  std::optional<std::string> answer = command("counts");
  if (!answer)
    return std::nullopt;
  const std::vector<std::string> parts = words(*answer);
  if (parts.size() != 2)
    return std::nullopt;
  return ProcessCounts{std::stoul(parts[0]), std::stoul(parts[1])};
}

std::optional<int> HostProcess::exit(int code, std::chrono::milliseconds timeout) {
  if (!child_)
    return std::nullopt;
  // The answer is ignored, as the host may end before giving one; the exit code comes from the
  // wait. Each step has the full timeout to itself.
  command("exit " + std::to_string(code), timeout);
  return child_->wait(timeout);
}

}  // namespace vantor::e2e
