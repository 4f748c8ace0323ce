// Taking parts of GBK texts by their delimiters.
//
// Delimiters are found as findText finds them (never on the second byte of a
// two-byte character; case-insensitive folds ASCII letters only). A delimiter
// that is not found gives the empty text, never the whole text.
//
// Thread-safe: pure functions.
#ifndef VANTOR_SERVICES_TEXT_EXTRACT_H_
#define VANTOR_SERVICES_TEXT_EXTRACT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::services {

// Returns the bytes of `text` before the delimiter. With a start position of 0
// or more (0 counts as 1) the first delimiter at or after it is taken. A
// negative start -n takes the last delimiter that lies wholly within the first
// length - n + 1 bytes, so -1 searches the whole text.
std::string textBefore(std::string_view text, std::string_view delimiter, int64_t start = 1,
                       bool caseInsensitive = false);

// Returns the bytes between the first start delimiter at or after `start` and
// the first end delimiter after it. In both delimiters "#引号" stands for a
// double quote, so that callers can write delimiters holding one.
std::string textBetween(std::string_view text, std::string_view startDelimiter,
                        std::string_view endDelimiter, int64_t start = 1,
                        bool caseInsensitive = false);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_EXTRACT_H_
