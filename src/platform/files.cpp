// The parts of the files layer that are the same in both builds.
#include "platform/files.h"

namespace vantor::platform {

std::string readFileBytes(std::string_view path) {
  std::string bytes;
  readFileBytes(path, &bytes);
  return bytes;
}

}  // namespace vantor::platform
