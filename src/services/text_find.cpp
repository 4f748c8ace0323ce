#include "services/text_find.h"

#include "platform/ascii.h"
#include "platform/gbk_bytes.h"

namespace vantor::services {
namespace {

// True when a character of `text` ends at byte `end`, walking from `at`, which
// starts one: a match must not take half of a two-byte character.
bool endsOnCharacter(std::string_view text, size_t at, size_t end) {
  while (at < end) {
    at += platform::gbkCharLength(text, at);
  }
  return at == end;
}

bool bytesMatchAt(std::string_view text, size_t at, std::string_view sought, bool caseInsensitive) {
  if (!caseInsensitive)
    return text.compare(at, sought.size(), sought) == 0;
  for (size_t i = 0; i < sought.size();) {
    const size_t length = platform::gbkCharLength(sought, i);
    if (length == 2) {
      if (text[at + i] != sought[i] || text[at + i + 1] != sought[i + 1])
        return false;
    } else if (platform::asciiLower(text[at + i]) != platform::asciiLower(sought[i])) {
      return false;
    }
    i += length;
  }
  return true;
}

// Returns true when `sought` matches `text` at byte `at`, a character start,
// and the match ends on a character boundary. Walking `sought` by characters
// tells which bytes are single-byte characters (the only ones folded).
bool matchesAt(std::string_view text, size_t at, std::string_view sought, bool caseInsensitive) {
  return text.size() - at >= sought.size() && bytesMatchAt(text, at, sought, caseInsensitive) &&
         endsOnCharacter(text, at, at + sought.size());
}

}  // namespace

size_t findTextFrom(std::string_view text, std::string_view sought, size_t boundary, size_t first,
                    bool caseInsensitive) {
  if (sought.empty() || sought.size() > text.size())
    return std::string_view::npos;
  const size_t last = text.size() - sought.size();
  if (first > last)
    return std::string_view::npos;
  for (size_t i = boundary; i <= last; i += platform::gbkCharLength(text, i)) {
    if (i >= first && matchesAt(text, i, sought, caseInsensitive))
      return i;
  }
  return std::string_view::npos;
}

int64_t findText(std::string_view text, std::string_view sought, int64_t start,
                 bool caseInsensitive) {
  const size_t first = start < 1 ? 0 : static_cast<size_t>(start - 1);
  const size_t at = findTextFrom(text, sought, 0, first, caseInsensitive);
  return at == std::string_view::npos ? kNotFound : static_cast<int64_t>(at) + 1;
}

int64_t findLastText(std::string_view text, std::string_view sought, int64_t limit,
                     bool caseInsensitive) {
  if (sought.empty() || limit < static_cast<int64_t>(sought.size()))
    return kNotFound;
  const size_t window =
      static_cast<size_t>(limit) < text.size() ? static_cast<size_t>(limit) : text.size();
  if (sought.size() > window)
    return kNotFound;
  const size_t last = window - sought.size();
  int64_t found = kNotFound;
  for (size_t i = 0; i <= last; i += platform::gbkCharLength(text, i)) {
    if (matchesAt(text, i, sought, caseInsensitive))
      found = static_cast<int64_t>(i) + 1;
  }
  return found;
}

}  // namespace vantor::services
