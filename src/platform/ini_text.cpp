#include "platform/ini_text.h"

#include "platform/ascii.h"
#include "platform/gbk_bytes.h"

namespace vantor::platform::ini {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The line break of the text's first line, so that added lines match the
// file's own; CR LF for a text with no break yet.
std::string_view lineBreakOf(std::string_view text) {
  const size_t found = text.find_first_of("\r\n");
  if (found == std::string_view::npos) {
    return kLineBreak;
  }
  if (text[found] == '\n') {
    return "\n";
  }
  return found + 1 < text.size() && text[found + 1] == '\n' ? kLineBreak : "\r";
}

bool endsWithBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

bool isBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Calls visit(index) for the first byte of every character, so that a GBK second
// byte is never looked at on its own.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    visit(i);
    if (isGbkLeadByte(text[i]) && i + 1 < text.size()) {
      ++i;
    }
  }
}

bool containsCharacter(std::string_view text, char wanted) {
  bool found = false;
  forEachCharacter(text, [&](size_t i) { found = found || text[i] == wanted; });
  return found;
}

bool namesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (isGbkLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
        return false;
      }
      ++i;
    } else if (asciiLower(a[i]) != asciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// True when the last byte is the first byte of a GBK character.
bool endsInsideCharacter(std::string_view text) {
  bool inside = false;
  forEachCharacter(text,
                   [&](size_t i) { inside = isGbkLeadByte(text[i]) && i + 1 == text.size(); });
  return inside;
}

// The names as they are looked up and written; empty when refused. A section
// name that ends inside a character would take the "]" after it as its second
// byte.
std::string_view sectionName(std::string_view section) {
  section = trimBlanks(section.substr(0, section.find('\0')));
  if (section.find_first_of("\r\n") != std::string_view::npos || containsCharacter(section, ']') ||
      endsInsideCharacter(section)) {
    return {};
  }
  return section;
}

std::string_view keyName(std::string_view key) {
  key = trimBlanks(key.substr(0, key.find('\0')));
  if (key.find_first_of("\r\n=") != std::string_view::npos || (!key.empty() && key[0] == '[')) {
    return {};
  }
  return key;
}

// Where a lookup landed in the text. Offsets are byte offsets into it.
struct Location {
  bool sectionFound = false;
  // End of the section's last non-blank line, line break included; where a new
  // entry of the section goes.
  size_t sectionEnd = 0;
  bool sectionEndsWithBreak = true;
  bool entryFound = false;
  size_t entryBegin = 0;
  size_t entryContentEnd = 0;  // before the line break
  size_t entryEnd = 0;         // after the line break
  std::string_view entryKey;   // the key as the file spells it
  std::string_view rawValue;   // everything after "=", blanks included
};

// Returns the section name of a header line, or nothing when `line` (without its
// leading blanks) is no header.
std::optional<std::string_view> headerName(std::string_view line) {
  if (line.empty() || line[0] != '[') {
    return std::nullopt;
  }
  size_t close = std::string_view::npos;
  forEachCharacter(line, [&](size_t i) {
    if (line[i] == ']') {
      close = i;
    }
  });
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return trimBlanks(line.substr(1, close - 1));
}

// REQUIRES: `section` and `key` are names accepted by sectionName and keyName.
Location locate(std::string_view text, std::string_view section, std::string_view key) {
  Location where;
  size_t begin = 0;
  while (begin < text.size()) {
    // A line ends at CR LF, LF or CR alone, as the system's profile functions
    // read it. Neither byte is ever the second byte of a GBK character.
    const size_t breakAt = text.find_first_of("\r\n", begin);
    const bool found = breakAt != std::string_view::npos;
    const size_t contentEnd = found ? breakAt : text.size();
    size_t end = contentEnd;
    if (found) {
      end = text[breakAt] == '\r' && breakAt + 1 < text.size() && text[breakAt + 1] == '\n'
                ? breakAt + 2
                : breakAt + 1;
    }
    std::string_view line = text.substr(begin, contentEnd - begin);
    while (!line.empty() && isBlank(line.front())) {
      line.remove_prefix(1);
    }
    if (!line.empty()) {
      if (const auto header = headerName(line)) {
        if (where.sectionFound) {
          return where;
        }
        if (namesEqual(*header, section)) {
          where.sectionFound = true;
          where.sectionEnd = end;
          where.sectionEndsWithBreak = found;
        }
      } else if (where.sectionFound) {
        where.sectionEnd = end;
        where.sectionEndsWithBreak = found;
        // A line without "=" is no entry, though it belongs to the section.
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos &&
            namesEqual(trimBlanks(line.substr(0, equals)), key)) {
          where.entryFound = true;
          where.entryBegin = begin;
          where.entryContentEnd = contentEnd;
          where.entryEnd = end;
          where.entryKey = trimBlanks(line.substr(0, equals));
          where.rawValue = line.substr(equals + 1);
          return where;
        }
      }
    }
    begin = end;
  }
  return where;
}

std::string cleanValue(std::string_view raw) {
  raw = trimBlanks(raw);
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    raw = raw.substr(1, raw.size() - 2);
  }
  if (raw.size() > kMaxValueBytes) {
    size_t cut = 0;
    while (true) {
      const size_t width = isGbkLeadByte(raw[cut]) ? 2 : 1;
      if (cut + width > kMaxValueBytes) {
        break;
      }
      cut += width;
    }
    raw = raw.substr(0, cut);
  }
  return std::string(raw);
}

std::string singleLine(std::string_view value) {
  std::string line(value.substr(0, value.find('\0')));
  for (char& c : line) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  return line;
}

void appendSection(std::string* text, std::string_view section, std::string_view lineBreak) {
  if (!text->empty() && !endsWithBreak(*text)) {
    text->append(lineBreak);
  }
  text->append("[").append(section).append("]").append(lineBreak);
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  section = sectionName(section);
  key = keyName(key);
  if (section.empty() || key.empty()) {
    return std::nullopt;
  }
  const Location where = locate(text, section, key);
  if (!where.entryFound) {
    return std::nullopt;
  }
  return cleanValue(where.rawValue);
}

bool setValue(std::string* text, std::string_view section, std::string_view key,
              std::string_view value) {
  section = sectionName(section);
  key = keyName(key);
  if (section.empty() || key.empty()) {
    return false;
  }
  const std::string line = std::string(key) + "=" + singleLine(value);
  const std::string_view lineBreak = lineBreakOf(*text);
  const Location where = locate(*text, section, key);
  if (where.entryFound) {
    const std::string spelled = std::string(where.entryKey) + "=" + singleLine(value);
    text->replace(where.entryBegin, where.entryContentEnd - where.entryBegin, spelled);
  } else if (where.sectionFound) {
    std::string inserted = where.sectionEndsWithBreak ? "" : std::string(lineBreak);
    inserted.append(line).append(lineBreak);
    text->insert(where.sectionEnd, inserted);
  } else {
    appendSection(text, section, lineBreak);
    text->append(line).append(lineBreak);
  }
  return true;
}

bool setValues(std::string* text, std::string_view section, std::span<const Entry> entries) {
  if (entries.empty() || sectionName(section).empty()) {
    return false;
  }
  for (const Entry& entry : entries) {
    if (keyName(entry.key).empty()) {
      return false;
    }
  }
  for (const Entry& entry : entries) {
    setValue(text, section, entry.key, entry.value);
  }
  return true;
}

bool removeEntry(std::string* text, std::string_view section, std::string_view key) {
  section = sectionName(section);
  key = keyName(key);
  if (section.empty() || key.empty()) {
    return false;
  }
  const Location where = locate(*text, section, key);
  if (where.entryFound) {
    text->erase(where.entryBegin, where.entryEnd - where.entryBegin);
    return true;
  }
  if (!where.sectionFound) {
    appendSection(text, section, lineBreakOf(*text));
    return true;
  }
  return false;
}

}  // namespace vantor::platform::ini
