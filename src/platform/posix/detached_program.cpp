/*
 * Reports the POSIX process id and refuses every request to start a program.
 */
#include "platform/detached_program.h"

#include <unistd.h>

namespace vantor::platform {

uint32_t currentProcessId() {
  return static_cast<uint32_t>(::getpid());
}

bool startHiddenProgram(std::string_view /*commandLine*/) {
  return false;
}

}  // namespace vantor::platform
