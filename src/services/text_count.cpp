#include "services/text_count.h"

#include "services/text_find.h"

namespace vantor::services {

int64_t countOccurrences(std::string_view text, std::string_view sought, bool caseSensitive) {
  int64_t count = 0;
  size_t at = findTextFrom(text, sought, 0, 0, !caseSensitive);
  while (at != std::string_view::npos) {
    ++count;
    // A match starts on a character, so walking on from it stays aligned.
    at = findTextFrom(text, sought, at, at + sought.size(), !caseSensitive);
  }
  return count;
}

}  // namespace vantor::services
