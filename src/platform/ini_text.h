// The INI format of the plugin's data files, on a text in memory.
//
// A line "[" name "]" opens a section; a line key "=" value is an entry of the
// section above it. Lines end with CR LF; LF or CR alone ends a line too, as
// the system's profile functions read it, and added lines take the line break
// of the text's first line, so that a file keeps its own. Section and key
// names match without regard to the case of ASCII letters; a byte that is the
// second byte of a GBK character is never folded or taken for "[", "]" or "=".
// Names are taken with their blanks (bytes of value 0x20 or less) around them
// skipped. Values are read with blanks around them skipped and one pair of
// enclosing double quotes removed (single quotes stay: a value the plugin
// writes reads back as written unless it is in double quotes), and cut to kMaxValueBytes without
// splitting a GBK character.
//
// Names are outside input, so a name that could make a line mean something else
// is refused: a key that holds CR, LF or "=" or begins with "[", a section that
// holds CR, LF or "]". Edits with such a name change nothing, and lookups of
// such a name find nothing. CR and LF in a value are written as blanks. The
// first matching section, and its first matching entry, are the ones used.
//
// Pure functions of their arguments; thread-safe.
#ifndef VANTOR_PLATFORM_INI_TEXT_H_
#define VANTOR_PLATFORM_INI_TEXT_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantor::platform::ini {

inline constexpr size_t kMaxValueBytes = 10239;

// Returns the value of `key` in `section`, or nothing when the section or the
// entry is missing or a name is empty or refused.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// Sets `key` in `section` to `value`: an existing entry gets the value in its own
// line, a missing entry is added as the last line of its section, a missing
// section is added at the end with the entry. Every other byte stays as it was.
// Returns false, leaving `text` unchanged, when a name is empty or refused.
bool setValue(std::string* text, std::string_view section, std::string_view key,
              std::string_view value);

// One key and its value, for setValues.
struct Entry {
  std::string_view key;
  std::string_view value;
};

// Sets every entry of `entries` in `section`, in order, giving the same text as
// setValue called for each in turn. Returns false, leaving `text` unchanged,
// when `entries` is empty or the section or any key is empty or refused.
bool setValues(std::string* text, std::string_view section, std::span<const Entry> entries);

// Takes the line of `key` in `section` out of `text`, with its line break. A
// missing section is added, as a line of its own with no entry; a missing entry
// changes nothing. Returns true when `text` changed.
bool removeEntry(std::string* text, std::string_view section, std::string_view key);

}  // namespace vantor::platform::ini

#endif  // VANTOR_PLATFORM_INI_TEXT_H_
