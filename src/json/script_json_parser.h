// The strict JSON reader of ScriptJson: what JavaScript's JSON.parse accepts.
//
// Whitespace is space, tab, CR and LF only; strings take the escapes \" \\ \/
// \b \f \n \r \t \uXXXX and no raw control character; numbers follow the JSON
// grammar and become doubles; a later duplicate member replaces the value of
// the earlier one in its place. Single quotes, bare keys, comments, trailing
// commas and trailing text are refused. Nesting deeper than kScriptMaxDepth
// is refused too, so that no text can exhaust the stack. Thread-safe: no
// state.
#ifndef VANTOR_JSON_SCRIPT_JSON_PARSER_H_
#define VANTOR_JSON_SCRIPT_JSON_PARSER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "json/script_json_value.h"

namespace vantor::json {

inline constexpr int kScriptMaxDepth = 1000;

// Where and why a text was refused.
struct ScriptParseFailure {
  size_t position = 0;  // UTF-16 unit where reading stopped
  std::string message;  // ASCII
};

// Reads the JSON `text` into `value`. Returns false when it is refused; then
// `value` is left as it was and `failure`, when given, says why.
bool parseScriptJson(std::u16string_view text, ScriptValue& value,
                     ScriptParseFailure* failure = nullptr);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_PARSER_H_
