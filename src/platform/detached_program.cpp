#include "platform/detached_program.h"

#include <cstddef>

#include "platform/files.h"
#include "platform/gbk_bytes.h"

namespace vantor::platform {

std::string executableFileName() {
  const std::string path = executablePath();
  // Stepped over whole characters: in GBK a backslash byte may end one.
  size_t nameStart = 0;
  for (size_t at = 0; at < path.size(); at += gbkCharLength(path, at)) {
    if (path[at] == '\\' || path[at] == '/') {
      nameStart = at + 1;
    }
  }
  return path.substr(nameStart);
}

}  // namespace vantor::platform
