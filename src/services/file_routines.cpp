#include "services/file_routines.h"

#include <atomic>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/gbk_bytes.h"
#include "platform/ini_file.h"

namespace vantor::services {
namespace {

constexpr unsigned kGbkCodePage = 936;

std::atomic<unsigned> currentPathCodePage{0};

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the part of `path` that names no folder to create: "C:\", "C:",
// "\\server\share\", a root separator, or nothing for a relative path.
size_t rootPrefixLength(std::string_view path) {
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
  }
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // A share: the server and share names are no folders of their own.
    size_t separators = 0;
    for (size_t i = 2; i < path.size(); ++i) {
      if (platform::isGbkLeadByte(path[i])) {
        ++i;
      } else if (isSeparator(path[i]) && ++separators == 2) {
        return i + 1;
      }
    }
    return path.size();
  }
  return !path.empty() && isSeparator(path[0]) ? 1 : 0;
}

}  // namespace

void initPathCodePage() {
  currentPathCodePage.store(kGbkCodePage);
}

unsigned pathCodePage() {
  return currentPathCodePage.load();
}

std::u16string ansiToWide(std::string_view text, bool cut) {
  if (text.empty()) {
    return {};
  }
  // Texts inside the plugin are GBK, so GBK also reads them before start-up.
  const platform::CodePage codePage =
      pathCodePage() == static_cast<unsigned>(platform::CodePage::kUtf8) ? platform::CodePage::kUtf8
                                                                         : platform::CodePage::kGbk;
  std::u16string wide = platform::codePageToUtf16(text, codePage);
  wide.push_back(u'\0');
  if (cut) {
    wide.resize(wide.find(u'\0'));
  }
  return wide;
}

bool directoryExists(std::string_view path) {
  return platform::isDirectory(path);
}

bool createDirectoryPath(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (path.empty()) {
    return false;
  }
  const size_t prefix = rootPrefixLength(path);
  // Each level is created at the separator after it; levels that exist fail
  // harmlessly. A doubled separator names no level of its own.
  bool levelPending = false;
  for (size_t i = prefix; i < path.size(); ++i) {
    if (isSeparator(path[i])) {
      if (levelPending) {
        platform::createDirectory(path.substr(0, i));
      }
      levelPending = false;
      continue;
    }
    levelPending = true;
    if (platform::isGbkLeadByte(path[i])) {
      ++i;
    }
  }
  if (levelPending) {
    platform::createDirectory(path);
  }
  return platform::isDirectory(path);
}

void deleteFile(std::string_view path) {
  platform::removeFile(path);
}

void deleteIniKey(std::string_view file, std::string_view section, std::string_view key) {
  platform::IniFile(file).removeEntry(section, key);
}

}  // namespace vantor::services
