// Small routines on GBK texts and lists of texts that the HTTP request module
// uses for its header and cookie texts: trimming blanks, splitting at a
// delimiter or into characters, finding a text in a list, and removing
// repeated items from a delimited text.
//
// Thread-safe: pure functions (the out-list of splitCharacters aside).
#ifndef VANTOR_SERVICES_HTTP_TEXT_LISTS_H_
#define VANTOR_SERVICES_HTTP_TEXT_LISTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::services {

// Returns `text` without ASCII spaces and full-width spaces (GBK A1 A1) at
// both ends; nothing else counts as blank.
std::string trimBlanks(std::string_view text);

// Returns the pieces of `text` between the occurrences of `delimiter`: empty
// inner pieces and a leading empty piece are kept, a trailing empty piece is
// dropped, so the empty text gives no pieces.
// REQUIRES: `delimiter` is not empty.
std::vector<std::string> splitAtDelimiter(std::string_view text, std::string_view delimiter);

// Fills `pieces` (emptied first) with the characters of `text`: a byte of 0x81
// or more that is not the last byte starts a two-byte character, CR LF is one
// piece, every other byte a piece of its own. Returns the number of pieces.
int64_t splitCharacters(std::string_view text, std::vector<std::string>& pieces);

// Returns the 1-based index of the first element equal to `text` byte for
// byte, or -1.
int64_t findTextInArray(const std::vector<std::string>& list, std::string_view text);

// Returns `text` with each repeated piece left out, the first occurrence of
// each staying in the order of first appearance, the pieces joined by
// `delimiter`. With `splitByDelimiter` the pieces are those between the
// delimiters; without it, the characters of splitCharacters.
std::string removeDuplicateItems(std::string_view text, std::string_view delimiter,
                                 bool splitByDelimiter);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_HTTP_TEXT_LISTS_H_
