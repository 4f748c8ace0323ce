// Finding texts in GBK texts.
//
// Texts are GBK bytes; positions are 1-based byte positions, a Chinese
// character counting two bytes. A find walks the subject character by
// character, so a match never starts on the second byte of a two-byte
// character (GBK trail bytes include ASCII letters and the backslash) and
// never ends inside one (a sought text that ends in a lone first byte does not
// match the first half of a character).
// Case-insensitive means ASCII letters match in either case; bytes of two-byte
// characters are never folded. An empty sought text is never found.
//
// Thread-safe: pure functions.
#ifndef VANTOR_SERVICES_TEXT_FIND_H_
#define VANTOR_SERVICES_TEXT_FIND_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantor::services {

// The value of every find that finds nothing.
inline constexpr int64_t kNotFound = -1;

// Returns the position of the first occurrence of `sought` in `text` that
// starts at or after position `start` (values below 1 count as 1), or kNotFound.
int64_t findText(std::string_view text, std::string_view sought, int64_t start = 1,
                 bool caseInsensitive = false);

// The byte-offset form of findText for callers that search one text many
// times: returns the offset of the first occurrence that starts at or after byte
// `first`, walking from byte `boundary`, or std::string_view::npos.
// REQUIRES: `boundary` starts a character and boundary <= first.
size_t findTextFrom(std::string_view text, std::string_view sought, size_t boundary, size_t first,
                    bool caseInsensitive);

// Returns the position of the last occurrence of `sought` that lies wholly
// within the first `limit` bytes of `text`, or kNotFound.
int64_t findLastText(std::string_view text, std::string_view sought, int64_t limit,
                     bool caseInsensitive = false);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_FIND_H_
