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
