#include "platform/detached_program.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/codec.h"

namespace vantor::platform {

uint32_t currentProcessId() {
  return static_cast<uint32_t>(::getpid());
}

std::string executableFileName() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  return utf8ToGbk(executable.filename().string());
}

bool startHiddenProgram(std::string_view /*commandLine*/) {
  return false;
}

}  // namespace vantor::platform
