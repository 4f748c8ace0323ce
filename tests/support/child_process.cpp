/*
 * Runs a program with its standard input and output on two pipes, in one implementation for
 * Windows and one for POSIX. The constructor makes the pipes, starts the child and closes the
 * child's ends on this side, so that read can notice the end of the output. The owner then writes,
 * calls closeInput to give the child its end of input, reads until false and waits for the exit
 * code. The destructor kills a child that is still running before it closes the pipes.
 */
#include "support/child_process.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vantor::testing {

#if defined(_WIN32)

namespace {

// Wraps an argument in quotes, with a backslash before each inner quote, so that blanks do not
// split it: a"b becomes "a\"b".
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"')
      out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// Going through u8string makes the path decode the bytes as UTF-8 and not in the system's code
// page.
std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  if (!CreatePipe(&childInput, &input, &inherit, 0))
    return;
  if (!CreatePipe(&output, &childOutput, &inherit, 0)) {
    CloseHandle(childInput);
    CloseHandle(input);
    return;
  }
  // The child must not inherit this side's ends. With its own copy of the input's write end it
  // would never see end of input after closeInput.
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
  // Set in this process, because the child receives a copy of its environment: CreateProcessW gets
  // a null block below.
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());

  std::wstring commandLine = quoted(program.wstring());
  for (const std::string& argument : arguments)
    commandLine += L" " + quoted(wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION information{};
  started_ = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            0, nullptr, folder.wstring().c_str(), &startup, &information) != 0;
  // While this side held the output's write end, read would block forever after the child's exit
  // instead of failing.
  CloseHandle(childInput);
  CloseHandle(childOutput);
  input_ = input;
  output_ = output;
  if (started_) {
    process_ = information.hProcess;
    CloseHandle(information.hThread);
  }
}

ChildProcess::~ChildProcess() {
  // A zero timeout only polls whether the child still runs.
  if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT)
    kill();
  closeInput();
  if (output_ != nullptr)
    CloseHandle(output_);
  if (process_ != nullptr)
    CloseHandle(process_);
}

bool ChildProcess::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (input_ == nullptr || !WriteFile(input_, bytes.data() + done,
                                        static_cast<DWORD>(bytes.size() - done), &written, nullptr))
      return false;
    done += written;
  }
  return true;
}

bool ChildProcess::read(std::string& bytes) {
  char buffer[1 << 16];
  DWORD got = 0;
  // Once the write ends are closed and the pipe is drained, ReadFile fails, which is the normal
  // end of output. The caller's bytes then stay as they were.
  if (output_ == nullptr || !ReadFile(output_, buffer, sizeof(buffer), &got, nullptr) || got == 0)
    return false;
  bytes.assign(buffer, got);
  return true;
}

void ChildProcess::closeInput() {
  if (input_ != nullptr) {
    CloseHandle(input_);
    input_ = nullptr;
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (process_ == nullptr ||
      WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

void ChildProcess::kill() {
  if (process_ != nullptr) {
    TerminateProcess(process_, 255);
    WaitForSingleObject(process_, 10000);
  }
}

#else

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  int toChild[2];
  int fromChild[2];
  // O_CLOEXEC keeps the original descriptors out of the child; the copies that dup2 puts on 0 and
  // 1 lack the flag and survive.
  if (pipe2(toChild, O_CLOEXEC) != 0)
    return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::vector<std::string> argumentTexts{program.string()};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into argumentTexts, which must not change or go away before posix_spawn
  // returns.
  for (std::string& text : argumentTexts)
    argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> environmentTexts;
  // Copies this process's environment without the variables about to be replaced. The "=" makes
  // the match exact: a new PATH drops PATH=/bin but keeps PATHS=x.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    bool replaced = false;
    for (const auto& added : environment)
      replaced = replaced || text.rfind(added.first + "=", 0) == 0;
    if (!replaced)
      environmentTexts.push_back(std::move(text));
  }
  for (const auto& [name, value] : environment)
    environmentTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : environmentTexts)
    envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  started_ = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
  pid_ = started_ ? pid : -1;
}

ChildProcess::~ChildProcess() {
  // An exit code means that wait has already reaped the child.
  if (pid_ > 0 && !exitCode_)
    kill();
  closeInput();
  if (output_ >= 0)
    close(output_);
}

bool ChildProcess::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, so the loop goes on from where the last write
    // stopped.
    ssize_t written = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool ChildProcess::read(std::string& bytes) {
  char buffer[1 << 16];
  ssize_t got = ::read(output_, buffer, sizeof(buffer));
  if (got <= 0)
    return false;
  bytes.assign(buffer, static_cast<size_t>(got));
  return true;
}

void ChildProcess::closeInput() {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  // waitpid can report an exit only once, so later calls answer from the stored code.
  if (exitCode_)
    return exitCode_;
  if (pid_ <= 0)
    return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A death by signal becomes 128 plus its number, as in shells: SIGKILL, 9, gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    // Tested after the poll, so even a zero timeout looks at the child once.
    if (std::chrono::steady_clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::kill() {
  // After reaping, the system may give the same pid to another process, which the signal would
  // then hit.
  if (pid_ > 0 && !exitCode_) {
    ::kill(pid_, SIGKILL);
    // Reaps the killed child, so that it does not stay a zombie, and stores its exit code.
    wait(std::chrono::milliseconds(10000));
  }
}

#endif

}  // namespace vantor::testing
