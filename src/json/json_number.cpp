/*
 * Turns number text, in UTF-16 units or bytes, into integers and doubles, and doubles into 64-bit
 * integers. The integer readers settle the sign, then share one digit loop templated on result
 * type and unit. The double readers skip blanks, cut out a run of printable ASCII and pass it to
 * one reader built on std::from_chars, which ignores the locale; UTF-16 is first narrowed into a
 * buffer, bytes are read in place. Failure is not signalled: unreadable text gives 0, just as a
 * written zero does.
 */
#include "json/json_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "json/heap_stack.h"

namespace vantor::json {
namespace {

bool isCSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}
uint32_t code(char16_t c) {
  return c;
}
// Going through unsigned char keeps bytes of 0x80 and above at 128 to 255 where char is signed.
uint32_t code(char c) {
  return static_cast<unsigned char>(c);
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

template <typename Int, typename Unit>
Int readDigits(std::basic_string_view<Unit> text, size_t i, bool negative) {
  // Accumulated as a negative number, whose range is the larger one.
  constexpr Int kMin = std::numeric_limits<Int>::min();
  Int value = 0;
  bool saturated = false;
  for (; i < text.size() && code(text[i]) >= u'0' && code(text[i]) <= u'9'; ++i) {
    const int digit = static_cast<int>(code(text[i]) - u'0');
    // Tests for overflow before multiplying. For int32_t at -214748364, digit 8 gives a bound of
    // -214748364 and still fits, reaching the minimum exactly; digit 9 gives -214748363, so the
    // value saturates.
    if (value < (kMin + digit) / 10) {
      saturated = true;
      value = kMin;
    } else if (!saturated) {
      value = static_cast<Int>(value * 10 - digit);
    }
  }
  if (negative) {
    return value;
  }
  // The minimum has no positive counterpart, so "2147483648" read as int32_t gives 2147483647.
  return value == kMin ? std::numeric_limits<Int>::max() : static_cast<Int>(-value);
}

// The decimal exponent of the number's first significant digit, to tell an
// overflow from an underflow when the conversion reports a range error.
long long magnitudeOf(const char* first, const char* last) {
  long long leading = 0;  // digits before the point, leading zeros left out
  long long zerosAfterPoint = 0;
  bool seenPoint = false;
  bool seenSignificant = false;
  const char* p = first;
  for (; p < last && (isDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else if (*p != '0' || seenSignificant) {
      seenSignificant = true;
      if (!seenPoint) {
        ++leading;
      }
    } else if (seenPoint) {
      ++zerosAfterPoint;
    }
  }
  long long exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) {
      ++p;
    }
    for (; p < last && isDigit(*p); ++p) {
      // Stops growing below 10^10, so a very long exponent cannot overflow.
      if (exponent < 1000000000) {
        exponent = exponent * 10 + (*p - '0');
      }
    }
    exponent = negative ? -exponent : exponent;
  }
  // "12.5e400" gives 400 + 2 = 402, "0.001e5" gives 5 - 2 = 3.
  return exponent + (leading > 0 ? leading : -zerosAfterPoint);
}

// Reads the number candidate [first, last), which holds printable ASCII only.
double readAsciiDouble(const char* first, const char* last) {
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // from_chars takes a minus itself, so without this test "+-5" would read as -5.
  if (first == last || *first == '+' || *first == '-') {
    return 0.0;
  }
  double value = 0.0;
  std::from_chars_result result{};
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    // from_chars expects hexadecimal digits without their "0x" prefix.
    result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (result.ec == std::errc::invalid_argument) {
      value = 0.0;  // "0x" alone reads as the 0 before it
      result.ec = std::errc();
    }
  } else {
    result = std::from_chars(first, last, value, std::chars_format::general);
  }
  // from_chars reports overflow and underflow with the same code and leaves the value untouched.
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitudeOf(first, last) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  // Negating last also gives "-0" its negative zero and "-1e999" its negative infinity.
  return negative ? -value : value;
}

template <typename Unit>
int64_t readInteger64Of(std::basic_string_view<Unit> text) {
  size_t i = 0;
  while (i < text.size() && isCSpace(static_cast<char16_t>(code(text[i])))) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (code(text[i]) == u'-' || code(text[i]) == u'+')) {
    negative = code(text[i]) == u'-';
    ++i;
  }
  return readDigits<int64_t>(text, i, negative);
}

}  // namespace

int64_t readInteger64(std::u16string_view text) noexcept {
  return readInteger64Of(text);
}

int64_t readInteger64(std::string_view text) noexcept {
  return readInteger64Of(text);
}

int32_t readInteger32(std::u16string_view text) noexcept {
  const bool negative = !text.empty() && text[0] == u'-';
  // Blanks and "+" are not skipped here, so " 5" and "+5" both give 0.
  return readDigits<int32_t>(text, negative ? size_t{1} : size_t{0}, negative);
}

double readDouble(std::u16string_view text, bool fullWidthDigits) noexcept {
  size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) {
    ++i;
  }
  // The number's candidate characters as ASCII; it ends at the first unit that
  // no number can hold. Short numbers, nearly all of them, need no heap block.
  const auto isFullWidthDigit = [](char16_t c) { return c >= u'\xFF10' && c <= u'\xFF19'; };
  size_t end = i;
  while (end < text.size() && ((text[end] > 0x20 && text[end] < 0x7F) ||
                               (fullWidthDigits && isFullWidthDigit(text[end])))) {
    ++end;
  }
  char local[64];
  // Declared outside the branch because the block must live until the conversion below has read
  // it.
  HeapStack<char> spill;
  char* ascii = local;
  if (end - i > sizeof(local)) {
    if (!spill.reserve(end - i)) {
      return 0.0;
    }
    ascii = &spill[0];
  }
  for (size_t k = i; k < end; ++k) {
    const char16_t c = text[k];
    ascii[k - i] = static_cast<char>(isFullWidthDigit(c) ? u'0' + (c - u'\xFF10') : c);
  }
  return readAsciiDouble(ascii, ascii + (end - i));
}

double readDouble(std::string_view text) noexcept {
  size_t i = 0;
  while (i < text.size() && isCSpace(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  size_t end = i;
  // Bytes of 0x80 and above fail one of the two bounds whether char is signed or not.
  while (end < text.size() && text[end] > 0x20 && text[end] < 0x7F) {
    ++end;
  }
  return readAsciiDouble(text.data() + i, text.data() + end);
}

int64_t doubleToInt64(double value) noexcept {
  // NaN compares false with both limits and would otherwise reach the cast, which is undefined for
  // it.
  if (std::isnan(value)) {
    return 0;
  }
  // 2^63 is exact as a double; every double below it converts.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) {
    return std::numeric_limits<int64_t>::max();
  }
  // Strictly less, since -2^63 itself is a valid int64_t.
  if (value < -kLimit) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(value);
}

}  // namespace vantor::json
