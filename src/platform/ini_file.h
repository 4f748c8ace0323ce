// INI files of the plugin's data directory: one read or one write of an entry.
//
// The format and its rules are those of ini_text.h. Every read and write of one
// file is atomic within the process: a lock per file (keyed by pathIdentity) is
// held by each read, and by each write from its read of the whole file to the
// write-back of the edited file, so no write is lost to another. Every write replaces the file
// atomically (replaceFileBytes), so a crash mid-write leaves the old file or the new one. Leading
// bytes of value 0x20 or less are skipped in the file name.
//
// Thread-safe. Other processes writing the same file are not ordered.
#ifndef VANTOR_PLATFORM_INI_FILE_H_
#define VANTOR_PLATFORM_INI_FILE_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/ini_text.h"

namespace vantor::platform {

class IniFile {
 public:
  explicit IniFile(std::string_view path);

  // Returns the value of `key` in `section`. A missing file, section or entry,
  // and a refused name, give `defaultValue`; a file, section or key name that is
  // empty once its leading blanks are skipped gives the empty text, default or
  // not.
  std::string read(std::string_view section, std::string_view key,
                   std::string_view defaultValue = {}) const;

  // Writes `value` as the value of `key` in `section`, creating the entry, the
  // section and the file as needed. Returns false, changing nothing, when a name
  // is empty or refused or the file cannot be read or replaced.
  [[nodiscard]] bool write(std::string_view section, std::string_view key,
                           std::string_view value) const;

  // Writes every entry of `entries` in `section`, in order, as one write: the
  // file gets the bytes that a write of each entry in turn would give it, and
  // no other read or write of the file falls between them. Returns false,
  // changing nothing, when `entries` is empty, a name is empty or refused, or
  // the file cannot be read or replaced.
  [[nodiscard]] bool writeEntries(std::string_view section,
                                  std::span<const ini::Entry> entries) const;

  // Returns the whole text of the file, read under its lock; no bytes when it
  // is missing or cannot be read.
  std::string readText() const;

  // Removes the line of `key` in `section`. A missing file stays missing; a
  // missing section is added with no entry; a missing entry changes nothing.
  // Returns true when the file changed.
  bool removeEntry(std::string_view section, std::string_view key) const;

 private:
  std::string path_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_INI_FILE_H_
