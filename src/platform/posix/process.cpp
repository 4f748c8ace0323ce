// posix_spawn with the arguments a Windows program would see, each read as a
// path. The program leads a process group of its own, so that one signal ends
// it and whatever it started.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/codec.h"

extern char** environ;

namespace vantor::platform {
namespace {

// The native form of a GBK path, as files.h makes it: the backslash is
// replaced in UTF-16, where it can no longer be the second byte of a character.
std::string nativeText(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\\', u'/');
  return utf16ToCodePage(text, CodePage::kUtf8);
}

std::string nativeText(std::string_view gbk) {
  return nativeText(codePageToUtf16(gbk.substr(0, gbk.find('\0'))));
}

class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) {
      posix_spawn_file_actions_destroy(&actions_);
    }
  }
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() {
    if (ok_) {
      posix_spawnattr_destroy(&attributes_);
    }
  }
  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

bool prepare(SpawnActions& actions, SpawnAttributes& attributes, const std::string& folder) {
  if (!actions.ok() || !attributes.ok()) {
    return false;
  }
  posix_spawn_file_actions_t* a = actions.get();
  if (posix_spawn_file_actions_addopen(a, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(a, 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(a, 2, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_addchdir_np(a, folder.c_str()) != 0) {
    return false;
  }
  // The caller's blocked and ignored signals must not reach the program.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t* s = attributes.get();
  return posix_spawnattr_setpgroup(s, 0) == 0 && posix_spawnattr_setsigmask(s, &none) == 0 &&
         posix_spawnattr_setsigdefault(s, &all) == 0 &&
         posix_spawnattr_setflags(
             s, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

// Waits for `pid` to end without reaping it, so that its number still names
// its process group afterwards; false when `deadline` came first.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  auto nap = std::chrono::milliseconds(1);
  while (true) {
    siginfo_t info{};
    const int got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if ((got == 0 && info.si_pid == pid) || (got < 0 && errno != EINTR)) {
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(nap, deadline - now));
    nap = std::min(nap * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

ProgramResult runProgram(const ProgramLaunch& launch) {
  const auto deadline = std::chrono::steady_clock::now() + launch.timeLimit;
  std::vector<std::string> arguments;
  for (std::u16string& piece : splitCommandLine(codePageToUtf16(launch.commandLine))) {
    arguments.push_back(nativeText(std::move(piece)));
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  SpawnActions actions;
  SpawnAttributes attributes;
  const std::string program = nativeText(launch.applicationPath);
  if (!prepare(actions, attributes, nativeText(launch.workingDirectory))) {
    return {};
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ) !=
      0) {
    return {};
  }
  ProgramResult result;
  result.outcome = waitUntil(pid, deadline) ? ProgramOutcome::kExited : ProgramOutcome::kTimedOut;
  // The whole group goes, at the time limit and also after a normal end, as
  // the processes of a job do on Windows: nothing the program started
  // outlives it.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (result.outcome == ProgramOutcome::kExited) {
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace vantor::platform
