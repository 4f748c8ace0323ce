#include "core/data_directory.h"
#include "platform/ascii.h"

#include <array>

namespace vantor::core {
namespace {

constexpr size_t kMaxDataFileNameBytes = 64;
constexpr std::string_view kForbiddenNameBytes = "\\/:*?\"<>|";

using platform::equalIgnoringAsciiCase;

// Windows opens the device for these names whatever extension follows, and
// also when blanks stand between the name and the extension.
bool isReservedDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') {
    stem.remove_suffix(1);
  }
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kDevices) {
    if (equalIgnoringAsciiCase(stem, device)) {
      return true;
    }
  }
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
    const std::string_view prefix = stem.substr(0, 3);
    return equalIgnoringAsciiCase(prefix, "COM") || equalIgnoringAsciiCase(prefix, "LPT");
  }
  return false;
}

}  // namespace

std::string dataFilePath(std::string_view dataDirectory, std::string_view name) {
  std::string path;
  path.reserve(dataDirectory.size() + name.size());
  path.append(dataDirectory).append(name);
  return path;
}

bool isSafeDataFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxDataFileNameBytes || name == "." || name == "..") {
    return false;
  }
  // Byte-wise on purpose: a GBK second byte "\" or "|" is refused too, which
  // costs nothing for the ids the relay server sends.
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        kForbiddenNameBytes.find(c) != std::string_view::npos) {
      return false;
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    return false;
  }
  return !isReservedDeviceName(name);
}

}  // namespace vantor::core
