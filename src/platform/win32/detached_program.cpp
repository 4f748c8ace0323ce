// The program is started outside the caller's job handling on purpose: it is
// meant to end the caller's process and go on running after it.
#include "platform/detached_program.h"

#include <windows.h>

#include <string>

#include "platform/codec.h"

namespace vantor::platform {

uint32_t currentProcessId() {
  return GetCurrentProcessId();
}

std::string executableFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    if (buffer.size() >= 32768) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  const size_t separator = buffer.find_last_of(L"\\/");
  const std::wstring name = separator == std::wstring::npos ? buffer : buffer.substr(separator + 1);
  return utf16ToCodePage(std::u16string(name.begin(), name.end()));
}

bool startHiddenProgram(std::string_view commandLine) {
  const std::u16string wide = codePageToUtf16(commandLine.substr(0, commandLine.find('\0')));
  std::wstring mutableLine(wide.begin(), wide.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &startup,
                      &process)) {
    // A job that forbids breaking away refuses the flag; the program then
    // starts inside that job.
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
      return false;
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace vantor::platform
