/*
 * Cuts out the part of a text before one delimiter or between two. The search functions give
 * 1-based positions, which are turned into byte offsets here; only textBetween passes its
 * delimiters through withQuotes.
 */
#include "services/text_extract.h"

#include "services/text_find.h"
#include "services/text_replace.h"

namespace vantor::services {
namespace {

constexpr std::string_view kQuoteMarker = "#引号";

std::string withQuotes(std::string_view delimiter) {
  return replaceText(delimiter, kQuoteMarker, "\"", {.caseSensitive = true});
}

}  // namespace

std::string textBefore(std::string_view text, std::string_view delimiter, int64_t start,
                       bool caseInsensitive) {
  int64_t position;
  if (start >= 0) {
    position = findText(text, delimiter, start, caseInsensitive);
  } else {
    // For "a/b/c" and "/", start -1 gives limit 5 and "a/b"; start -3 gives limit 3 and "a".
    const int64_t limit = static_cast<int64_t>(text.size()) + start + 1;
    position = findLastText(text, delimiter, limit, caseInsensitive);
  }
  if (position == kNotFound)
    return {};
  return std::string(text.substr(0, static_cast<size_t>(position - 1)));
}

std::string textBetween(std::string_view text, std::string_view startDelimiter,
                        std::string_view endDelimiter, int64_t start, bool caseInsensitive) {
  const std::string opening = withQuotes(startDelimiter);
  const std::string closing = withQuotes(endDelimiter);
  const int64_t opened = findText(text, opening, start, caseInsensitive);
  if (opened == kNotFound)
    return {};
  // The length is that of the delimiter after quote replacement, as this is what was matched. If
  // the opening is id=" and the text id="7", `from` is 4 and the result 7.
  const size_t from = static_cast<size_t>(opened - 1) + opening.size();
  // The opening delimiter starts on a character, so its start is a boundary to walk on from.
  const size_t closed =
      findTextFrom(text, closing, static_cast<size_t>(opened - 1), from, caseInsensitive);
  if (closed == std::string_view::npos)
    return {};
  return std::string(text.substr(from, closed - from));
}

}  // namespace vantor::services
