// A stand-in host for the restart test. Started the first time, it writes its
// process id to "restart_child.first" beside itself, asks for a restart and
// then waits; if it is still alive after the wait it writes
// "restart_child.survived". Started again (a first marker exists), it writes
// its id to "restart_child.second" and ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/redirect_and_restart.h"
#include "platform/files.h"

namespace {

std::string marker(const char* name) {
  return vantor::platform::runDirectory() + "\\restart_child." + name;
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void writeId(const std::string& path) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fprintf(file, "%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fclose(file);
  }
}

}  // namespace

int main() {
  if (exists(marker("first"))) {
    writeId(marker("second"));
    return 0;
  }
  writeId(marker("first"));
  if (!vantor::host::restartHost()) {
    writeId(marker("refused"));
    return 1;
  }
  Sleep(20000);
  writeId(marker("survived"));
  return 0;
}
