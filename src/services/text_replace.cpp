/*
 * Builds a new string from the stretches between matches and the replacements, searching only the
 * original text. The pair form feeds each result into the next call, so a later pair can change
 * what an earlier one inserted.
 */
#include "services/text_replace.h"

#include "services/text_find.h"

namespace vantor::services {

std::string replaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        const ReplaceOptions& options) {
  int64_t remaining = options.count.value_or(INT64_MAX);
  if (find.empty() || remaining <= 0)
    return std::string(text);
  const bool caseInsensitive = !options.caseSensitive;
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;  // bytes of `text` already in `result`
  // Position 3 is offset 2; the walk still begins at 0, since offset 2 may lie inside a character.
  const size_t first = options.start < 1 ? 0 : static_cast<size_t>(options.start - 1);
  size_t at = findTextFrom(text, find, 0, first, caseInsensitive);
  while (at != std::string_view::npos && remaining > 0) {
    result.append(text, copied, at - copied);
    result.append(replacement);
    // Skipping the whole match prevents overlaps: "aa" in "aaa" is replaced once and the last "a"
    // stays.
    copied = at + find.size();
    --remaining;
    // Matches start on characters, so `at` is a character boundary to walk on from.
    at = findTextFrom(text, find, at, copied, caseInsensitive);
  }
  // After a match at the very end this appends nothing.
  result.append(text, copied);
  return result;
}

std::string replacePairs(std::string_view text, std::span<const ReplacePair> pairs,
                         const ReplaceOptions& options) {
  std::string result(text);
  for (const ReplacePair& pair : pairs) {
    result = replaceText(result, pair.find, pair.replacement, options);
  }
  return result;
}

}  // namespace vantor::services
