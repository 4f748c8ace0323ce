// Replacing texts in GBK texts.
//
// Matches are found as findText finds them (they never start or end inside a
// two-byte character; case-insensitive folds ASCII letters only). Replacing
// works left to right on non-overlapping matches and never rescans the text it
// has inserted; the text before the start position stays as it is.
//
// Thread-safe: pure functions.
#ifndef VANTOR_SERVICES_TEXT_REPLACE_H_
#define VANTOR_SERVICES_TEXT_REPLACE_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantor::services {

struct ReplaceOptions {
  // At most this many replacements per pair; every match when not given.
  // 0 or less changes nothing.
  std::optional<int64_t> count;
  // Position from which matches are replaced; values below 1 count as 1.
  int64_t start = 1;
  bool caseSensitive = false;
};

struct ReplacePair {
  std::string_view find;
  std::string_view replacement;
};

// Returns `text` with the matches of `find` replaced by `replacement`. An empty
// `find` changes nothing.
std::string replaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        const ReplaceOptions& options = {});

// Applies the pairs in their order, each to the result of the previous one,
// with the same options for all.
std::string replacePairs(std::string_view text, std::span<const ReplacePair> pairs,
                         const ReplaceOptions& options = {});
inline std::string replacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs,
                                const ReplaceOptions& options = {}) {
  return replacePairs(text, std::span<const ReplacePair>(pairs.begin(), pairs.size()), options);
}

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_REPLACE_H_
