// Zero-terminated texts (blocks from jsonAllocate), as the JSON tree stores
// them: keys and strings in UTF-16, number texts in ASCII bytes (a number's
// text only ever holds ASCII, so it takes half the room). Never throws; null
// on failure.
#ifndef VANTOR_JSON_JSON_TEXT_H_
#define VANTOR_JSON_JSON_TEXT_H_

#include <string_view>

namespace vantor::json {

// Returns a new zero-terminated copy of `text`, or null when memory runs out.
char16_t* copyJsonText(std::u16string_view text) noexcept;

// Releases a text from copyJsonText. Null is ignored.
void freeJsonText(char16_t* text) noexcept;

// Returns the stored text (up to its zero); "" for null.
std::u16string_view jsonTextView(const char16_t* text) noexcept;

// The same for number texts.
char* copyJsonText(std::string_view text) noexcept;
void freeJsonText(char* text) noexcept;
std::string_view jsonTextView(const char* text) noexcept;

// Returns `text` up to its first zero unit: every operation of the model reads
// texts the way a C string is read.
std::u16string_view untilZero(std::u16string_view text) noexcept;
std::string_view untilZero(std::string_view text) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_TEXT_H_
