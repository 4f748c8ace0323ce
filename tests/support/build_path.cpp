/*
 * Turns a build path into a native one: on Windows /tmp/a becomes Z:\tmp\a.
 */
#include "support/build_path.h"

#include <string>

namespace vantor::testing {

std::filesystem::path fromBuildPath(std::u8string_view linuxPath) {
  // Otherwise an empty text would become Z: on Windows.
  if (linuxPath.empty())
    return {};
#if defined(_WIN32)
  std::u8string windows = u8"Z:";
  for (char8_t c : linuxPath)
    windows += c == u8'/' ? u8'\\' : c;
  return std::filesystem::path(windows);
#else
  return std::filesystem::path(linuxPath);
#endif
}

}  // namespace vantor::testing
