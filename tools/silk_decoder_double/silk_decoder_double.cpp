// silk_v3_decoder's stand-in: `silk_v3_decoder <input> <output>`.
//
// An input that starts with the SILK v3 magic ("#!SILK_V3", optionally after
// one 0x02 byte) holds raw s16le PCM after it, which becomes the output. Other
// inputs choose what goes wrong:
//   "SILK-DOUBLE:NOTHING"  writes no output and exits 0
//   "SILK-DOUBLE:HANG"     never ends
//   "SILK-DOUBLE:STDIN"    copies its standard input to the output
//   "SILK-DOUBLE:SPAWN"    starts a copy of itself that holds <output>.child
//                          (HOLD) and never ends
//   "SILK-DOUBLE:HOLD"     holds the output open (on Windows exclusively;
//                          natively it writes its process id there) and
//                          never ends
//   anything else          is not SILK: no output, exit 1
// When the environment names a file in SILK_DOUBLE_RECORD, every run first
// writes there its current folder and its exact command line, in UTF-8: the
// folder on the first line, then natively its arguments one per line, on
// Windows the text of GetCommandLineW.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#else
#include <spawn.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

constexpr std::string_view kMagic = "#!SILK_V3";

#ifdef _WIN32
std::string utf8Of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? static_cast<size_t>(size) : 1u, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

std::vector<std::filesystem::path> arguments(int, char**) {
  std::vector<std::filesystem::path> paths;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i) {
    paths.emplace_back(wide[i]);
  }
  LocalFree(wide);
  return paths;
}

std::string commandLineRecord(int, char**) {
  return utf8Of(std::filesystem::current_path().c_str()) + "\n" + utf8Of(GetCommandLineW());
}

std::filesystem::path recordFile() {
  wchar_t name[32768];
  const DWORD length = GetEnvironmentVariableW(L"SILK_DOUBLE_RECORD", name, 32768);
  return length > 0 && length < 32768 ? std::filesystem::path(name) : std::filesystem::path();
}
// Starts this program on `input` and `output`; true when it runs.
bool startCopy(const std::filesystem::path& input, const std::filesystem::path& output) {
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  if (length == 0 || length >= 32768) {
    return false;
  }
  std::wstring line =
      L"\"" + std::wstring(self) + L"\" \"" + input.wstring() + L"\" \"" + output.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// Keeps `path` open, shared with nobody, until the process ends.
bool hold(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr) != INVALID_HANDLE_VALUE;
}
#else
bool startCopy(const std::filesystem::path& input, const std::filesystem::path& output) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return false;
  }
  std::string program = self.string();
  std::string in = input.string();
  std::string out = output.string();
  char* argv[] = {program.data(), in.data(), out.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

bool hold(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << getpid();
  return static_cast<bool>(out);
}

std::vector<std::filesystem::path> arguments(int argc, char** argv) {
  return std::vector<std::filesystem::path>(argv, argv + argc);
}

std::string commandLineRecord(int argc, char** argv) {
  std::string text = std::filesystem::current_path().string() + "\n";
  for (int i = 0; i < argc; ++i) {
    text += argv[i];
    text += '\n';
  }
  return text;
}
std::filesystem::path recordFile() {
  const char* name = std::getenv("SILK_DOUBLE_RECORD");
  return name != nullptr ? std::filesystem::path(name) : std::filesystem::path();
}
#endif

bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void hang() {
  while (true) {
    std::this_thread::sleep_for(std::chrono::hours(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path record = recordFile();
  if (!record.empty() && !writeFile(record, commandLineRecord(argc, argv))) {
    return 2;
  }
  const std::vector<std::filesystem::path> paths = arguments(argc, argv);
  if (paths.size() != 3) {
    return 2;
  }
  const std::string input = readFile(paths[1]);
  std::string_view content = input;
  if (content.starts_with("SILK-DOUBLE:NOTHING")) {
    return 0;
  }
  if (content.starts_with("SILK-DOUBLE:SPAWN")) {
    std::filesystem::path childInput = paths[2];
    childInput += ".child-input";
    std::filesystem::path childOutput = paths[2];
    childOutput += ".child";
    if (!writeFile(childInput, "SILK-DOUBLE:HOLD") || !startCopy(childInput, childOutput)) {
      return 1;
    }
    hang();
  }
  if (content.starts_with("SILK-DOUBLE:HOLD")) {
    if (!hold(paths[2])) {
      return 1;
    }
    hang();
  }
  if (content.starts_with("SILK-DOUBLE:HANG")) {
    hang();
  }
  if (content.starts_with("SILK-DOUBLE:STDIN")) {
    const std::string typed(std::istreambuf_iterator<char>(std::cin), {});
    return writeFile(paths[2], typed) ? 0 : 1;
  }
  if (content.starts_with('\x02')) {
    content.remove_prefix(1);
  }
  if (!content.starts_with(kMagic)) {
    return 1;
  }
  content.remove_prefix(kMagic.size());
  return writeFile(paths[2], content) ? 0 : 1;
}
