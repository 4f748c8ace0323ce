// What a program needs to end and restart the process it runs in: the
// process's own id and executable name, and a program started hidden that
// outlives the process which started it.
//
// Windows: CreateProcessW with no window (CREATE_NO_WINDOW, SW_HIDE), the
// program found the way the command interpreter finds it, outside any job of
// ours, its handles closed at once: nothing waits for it. Natively nothing is
// started: the programs such command lines name (the Windows command
// interpreter and its helpers) do not exist here, so startHiddenProgram
// refuses and returns false.
//
// Thread-safe.
#ifndef VANTOR_PLATFORM_DETACHED_PROGRAM_H_
#define VANTOR_PLATFORM_DETACHED_PROGRAM_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::platform {

// Returns the id of the calling process.
uint32_t currentProcessId();

// Returns the file name (no folder) of the process's executable as GBK; the
// empty text when it cannot be found.
std::string executableFileName();

// Starts the GBK `commandLine` hidden, without waiting for it. Returns true
// when the program was started.
bool startHiddenProgram(std::string_view commandLine);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_DETACHED_PROGRAM_H_
