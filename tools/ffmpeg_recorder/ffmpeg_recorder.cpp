// ffmpeg's recording wrapper: writes its current folder and exact command line
// to the file named by FFMPEG_RECORD (UTF-8: the folder on the first line,
// then natively its arguments one per line, on Windows the text of
// GetCommandLineW), then runs the program named by FFMPEG_REAL with the same
// arguments (on Windows the same command-line text) and its standard handles,
// and ends with its exit code.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string utf8Of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? static_cast<size_t>(size) : 1u, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

std::wstring variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

bool record() {
  const std::wstring file = variable(L"FFMPEG_RECORD");
  if (file.empty()) {
    return true;
  }
  std::ofstream out{std::filesystem::path(file), std::ios::binary | std::ios::trunc};
  out << utf8Of(std::filesystem::current_path().c_str()) << '\n' << utf8Of(GetCommandLineW());
  return static_cast<bool>(out);
}

int runReal() {
  const std::wstring real = variable(L"FFMPEG_REAL");
  std::wstring line = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (real.empty() || !CreateProcessW(real.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    return 2;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
}
#else
bool record(int argc, char** argv) {
  const char* file = std::getenv("FFMPEG_RECORD");
  if (file == nullptr) {
    return true;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << std::filesystem::current_path().string() << '\n';
  for (int i = 0; i < argc; ++i) {
    out << argv[i] << '\n';
  }
  return static_cast<bool>(out);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return record() ? runReal() : 2;
#else
  const char* real = std::getenv("FFMPEG_REAL");
  if (!record(argc, argv) || real == nullptr) {
    return 2;
  }
  execv(real, argv);
  return 2;
#endif
}
