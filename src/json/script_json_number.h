// Number texts as JavaScript writes and reads them.
//
// formatScriptNumber is Number.prototype.toString: the shortest digits that
// read back as the same double, placed as the language rules say (1.5, 1e+21,
// 1e-7, 123456789012345680000). The texts come from std::to_chars, so both
// builds write the same bytes. Thread-safe: no state.
#ifndef VANTOR_JSON_SCRIPT_JSON_NUMBER_H_
#define VANTOR_JSON_SCRIPT_JSON_NUMBER_H_

#include <string>
#include <string_view>

namespace vantor::json {

// Returns Number.prototype.toString of `value` ("NaN", "Infinity", "-0" -> "0").
std::string formatScriptNumber(double value);

// Appends formatScriptNumber(value) to `out`.
void appendScriptNumber(double value, std::u16string& out);

// Returns the length of the JSON number at the start of `text`
// (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?), or 0 when none starts there.
size_t scanJsonNumber(std::u16string_view text);

// Returns the double nearest to the decimal number `text`, which scanJsonNumber
// (or a decimal literal without sign) accepted whole; too large gives an
// infinity and too small a zero, as JavaScript reads them.
double readDecimalNumber(std::u16string_view text);

// Returns the value of a hexadecimal digit, or -1 for any other unit.
int hexDigitValue(char16_t unit);

// Returns JavaScript's Number(text) for a string: blanks around a decimal,
// hexadecimal, octal or binary literal or "Infinity"; "" and blanks give 0;
// anything else NaN.
double stringToScriptNumber(std::u16string_view text);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_NUMBER_H_
