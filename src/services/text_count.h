// Counting the occurrences of a text in a GBK text.
//
// Occurrences are found as findText finds them (never on the second byte of a
// two-byte character) and do not overlap: "aa" occurs twice in "aaaa".
//
// Thread-safe: a pure function.
#ifndef VANTOR_SERVICES_TEXT_COUNT_H_
#define VANTOR_SERVICES_TEXT_COUNT_H_

#include <cstdint>
#include <string_view>

namespace vantor::services {

// Returns how often `sought` occurs in `text`; 0 when either is empty.
// `caseSensitive` false folds ASCII letters.
int64_t countOccurrences(std::string_view text, std::string_view sought,
                         bool caseSensitive = false);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_COUNT_H_
