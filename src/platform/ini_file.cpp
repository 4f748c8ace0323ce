#include "platform/ini_file.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/files.h"
#include "platform/ini_text.h"

namespace vantor::platform {
namespace {

// The lock of each file used so far. The plugin uses a handful of files, so the
// locks are kept for the whole run. Reads take it too, one at a time: a shared
// (reader-writer) lock let a rename meet an open reader in the mingw build.
std::mutex& lockOf(std::string_view path) {
  static std::mutex registryLock;
  static auto* locks = new std::map<std::string, std::unique_ptr<std::mutex>>();
  const std::string identity = pathIdentity(path);
  std::lock_guard<std::mutex> guard(registryLock);
  auto& lock = (*locks)[identity];
  if (!lock) {
    lock = std::make_unique<std::mutex>();
  }
  return *lock;
}

std::string_view skipLeadingBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
    text.remove_prefix(1);
  }
  return text;
}

// Reads the file, applies `edit` to its text and writes it back when `edit`
// says it changed it. A missing file is edited as the empty text only when
// `createMissing` is set.
template <typename Edit>
bool editFile(const std::string& path, bool createMissing, Edit edit) {
  if (path.empty()) {
    return false;
  }
  std::lock_guard<std::mutex> guard(lockOf(path));
  std::string text;
  if (!readFileBytes(path, &text) && (!createMissing || fileExists(path))) {
    return false;
  }
  return edit(&text) && replaceFileBytes(path, text);
}

}  // namespace

IniFile::IniFile(std::string_view path)
    : path_(skipLeadingBlanks(path.substr(0, path.find('\0')))) {}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const {
  if (path_.empty() || skipLeadingBlanks(section).empty() || skipLeadingBlanks(key).empty()) {
    return {};
  }
  std::string text;
  {
    std::lock_guard<std::mutex> guard(lockOf(path_));
    readFileBytes(path_, &text);
  }
  if (auto value = ini::findValue(text, section, key)) {
    return std::move(*value);
  }
  return std::string(defaultValue);
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const {
  return editFile(path_, true,
                  [&](std::string* text) { return ini::setValue(text, section, key, value); });
}

bool IniFile::writeEntries(std::string_view section, std::span<const ini::Entry> entries) const {
  return editFile(path_, true,
                  [&](std::string* text) { return ini::setValues(text, section, entries); });
}

std::string IniFile::readText() const {
  std::string text;
  if (!path_.empty()) {
    std::lock_guard<std::mutex> guard(lockOf(path_));
    readFileBytes(path_, &text);
  }
  return text;
}

bool IniFile::removeEntry(std::string_view section, std::string_view key) const {
  return editFile(path_, false,
                  [&](std::string* text) { return ini::removeEntry(text, section, key); });
}

}  // namespace vantor::platform
