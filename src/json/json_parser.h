// The lenient one-pass JSON parser of the native tree.
//
// Reads strict JSON objects and arrays, and more: strings in double or
// single quotes, unquoted keys, stray commas in many places, and numbers that
// keep the exact text they were written with ("+5", "1.50"). It is not a
// strict parser: a text that does not open with '{' or '[' is one value as a
// whole, blanks included, so " null" and "true\n" are refused and "  5 "
// keeps its blanks in its number text; a token keeps as many units from its
// start as it has units other than blanks ("[1 2]" keeps "1 "); any unit up
// to U+0020 counts as a number's (blank) character. Nesting is bounded
// only by memory: open containers live on an explicit stack. A value that
// closes a container ('{"a":1}') always goes to the container it closes.
// Integer tokens outside the int64_t range keep their text and saturate.
//
// Thread-safe for different trees; a tree must not be used by another thread
// while it is parsed into. Never throws.
#ifndef VANTOR_JSON_JSON_PARSER_H_
#define VANTOR_JSON_JSON_PARSER_H_

#include <cstdint>
#include <string_view>

#include "json/json_types.h"

namespace vantor::json {

enum class JsonParseResult : int32_t {
  kOk = 0,
  kBadInput = -2,     // no target, or an empty text
  kOutOfMemory = -3,  // a stack, node or insertion could not be made
  kBadKey = -4,       // a token where a member's key or colon belongs
  kUnclosed = -5,     // the text ended inside an object or array
  kBadValue = -6,     // a malformed value or a key without a value
  kOpenQuote = -7,    // a quote still open where a value or key ended
};

// Option bits of a parse; callers that give none use kJsonDecodeUnicode.
inline constexpr uint32_t kJsonDecodeUnicode = 1;        // decode \uXXXX escapes
inline constexpr uint32_t kJsonAllowTopLevelScalar = 2;  // a scalar text is no error
                                                         // (the target stays null)

// Parses `text` (up to its first zero unit) into `target`. The target is
// emptied first, keeping its key and place; a failure after that leaves it
// null. `errorPosition` (when given) receives 0 on success, else the failing
// unit's position (the text's length + 1 for kUnclosed). `crlfNewlines`: an
// escaped \n in a string becomes CR LF unless CR precedes it or it begins
// the text (the host documents' rule).
JsonParseResult parseJsonText(JsonNode* target, std::u16string_view text, uint32_t options,
                              int32_t* errorPosition, bool crlfNewlines) noexcept;

// The same parse of a UTF-8 text, without converting it whole: the result,
// the tree and `errorPosition` (in UTF-16 units) are those of parseJsonText
// on platform::codePageToUtf16(untilZero(text), CodePage::kUtf8).
JsonParseResult parseJsonTextUtf8(JsonNode* target, std::string_view text, uint32_t options,
                                  int32_t* errorPosition, bool crlfNewlines) noexcept;

// Decodes the escapes of `text[0, length)` in place and returns the new
// length; the units freed at the end are zeroed. \uXXXX is decoded only with
// `decodeUnicode` (\u0000 is dropped); unknown escapes stay as written.
size_t unescapeJsonText(char16_t* text, size_t length, bool decodeUnicode,
                        bool crlfNewlines) noexcept;

// The JsonType of an unquoted token: kNull, kBool, kDouble, kInteger, or
// kNone for anything else.
JsonType classifyJsonLiteral(std::u16string_view token) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_PARSER_H_
