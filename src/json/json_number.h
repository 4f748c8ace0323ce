// Reading numbers from UTF-16 (and ASCII) texts and converting between number kinds, as
// the parser and the value readers of the JSON model do.
//
// Every conversion is defined for every input: integer texts that overflow
// saturate at the int64_t (or int32_t) range, doubles out of the integer range
// saturate, and NaN converts to 0. Never throws; thread-safe.
#ifndef VANTOR_JSON_JSON_NUMBER_H_
#define VANTOR_JSON_JSON_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace vantor::json {

// Leading white space, one optional sign, then decimal digits up to the first
// other unit; 0 when there are none.
int64_t readInteger64(std::u16string_view text) noexcept;
// The same for a byte text, one character per byte.
int64_t readInteger64(std::string_view text) noexcept;

// An optional leading "-", then decimal digits up to the first other unit;
// 0 when there are none.
int32_t readInteger32(std::u16string_view text) noexcept;

// The text read as C's strtod reads a decimal or hexadecimal number, "inf" or
// "nan" (leading white space skipped, stopping at the first unit that cannot
// continue the number; out-of-range values give infinities or zero); 0.0 when
// nothing is read. With `fullWidthDigits`, U+FF10 to U+FF19 count as digits.
double readDouble(std::u16string_view text, bool fullWidthDigits = false) noexcept;
// The same for a byte text, one character per byte (bytes of 0x80 and above
// end the number as units past U+007E do).
double readDouble(std::string_view text) noexcept;

// Truncates toward zero, saturating at the int64_t range; NaN gives 0.
int64_t doubleToInt64(double value) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_NUMBER_H_
