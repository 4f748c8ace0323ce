/*
 * Converts between doubles and their JavaScript texts. Reading is split in two: a scanner first
 * measures how much of the text is a valid literal, then readDecimalNumber converts exactly that
 * span, so the conversion itself does no grammar checks. JSON numbers and Number(text) strings
 * have separate scanners because the second accepts looser forms, such as "1." and ".5". Writing
 * takes the shortest digits from std::to_chars and places the point by JavaScript's rules.
 */
#include "json/script_json_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vantor::json {
namespace {

bool isDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

// The blanks that Number(text) ignores around a literal: white space and
// line terminators.
bool isScriptBlank(char16_t unit) {
  switch (unit) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

// Returns the decimal exponent of the first non-zero digit of a decimal
// literal, to tell an overflow from an underflow; the exponent saturates.
int64_t leadingExponent(std::u16string_view text) {
  // For "0.00012e5" one digit precedes the point, the first non-zero digit has index 4 and the
  // exponent is 5, so the result is 1 - 4 - 1 + 5 = 1, which fits the value 12.
  int64_t digitsBeforePoint = -1;
  int64_t digitCount = 0;
  int64_t firstNonZero = -1;
  size_t i = 0;
  for (; i < text.size() && text[i] != u'e' && text[i] != u'E'; ++i) {
    if (text[i] == u'.') {
      digitsBeforePoint = digitCount;
    } else if (isDigit(text[i])) {
      if (text[i] != u'0' && firstNonZero < 0) {
        firstNonZero = digitCount;
      }
      ++digitCount;
    }
  }
  if (firstNonZero < 0) {
    return 0;
  }
  if (digitsBeforePoint < 0) {
    digitsBeforePoint = digitCount;
  }
  int64_t exponent = 0;
  bool negative = false;
  // The increment steps over the "e"; without an exponent, i is already at the end and the loop
  // does not run.
  for (++i; i < text.size(); ++i) {
    if (text[i] == u'-') {
      negative = true;
    } else if (isDigit(text[i]) && exponent < 1000000000) {
      exponent = exponent * 10 + (text[i] - u'0');
    }
  }
  return digitsBeforePoint - firstNonZero - 1 + (negative ? -exponent : exponent);
}

// Returns `from` itself when no digit stands there, which callers use to detect an empty run.
size_t scanDigits(std::u16string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && isDigit(text[end])) {
    ++end;
  }
  return end;
}

// Returns the length of an unsigned decimal literal as Number(text) reads it
// (digits with an optional point, or a point and digits, then an optional
// exponent), or 0.
size_t scanStringDecimal(std::u16string_view text) {
  size_t end = scanDigits(text, 0);
  bool anyDigit = end > 0;
  if (end < text.size() && text[end] == u'.') {
    const size_t fraction = scanDigits(text, end + 1);
    anyDigit = anyDigit || fraction > end + 1;
    end = fraction;
  }
  if (!anyDigit) {
    return 0;
  }
  if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-')) {
      ++exponent;
    }
    const size_t digits = scanDigits(text, exponent);
    // An exponent mark without digits is left out of the length: "1e" measures 1, and the caller
    // then refuses the text because it was not consumed whole.
    if (digits > exponent) {
      end = digits;
    }
  }
  return end;
}

double readRadixInteger(std::u16string_view digits, int radix) {
  if (digits.empty()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  double value = 0;
  for (const char16_t unit : digits) {
    // 99 is above every radix used, so a unit that is neither digit nor letter fails the test
    // below.
    int digit = 99;
    if (isDigit(unit)) {
      digit = unit - u'0';
    } else if (unit >= u'a' && unit <= u'z') {
      digit = unit - u'a' + 10;
    } else if (unit >= u'A' && unit <= u'Z') {
      digit = unit - u'A' + 10;
    }
    if (digit >= radix) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    // Summing in a double lets long literals round instead of overflowing an integer; "ff" gives
    // 15 * 16 + 15 = 255.
    value = value * radix + digit;
  }
  return value;
}

}  // namespace

int hexDigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') {
    return unit - u'0';
  }
  if (unit >= u'a' && unit <= u'f') {
    return unit - u'a' + 10;
  }
  if (unit >= u'A' && unit <= u'F') {
    return unit - u'A' + 10;
  }
  return -1;
}

std::string formatScriptNumber(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  // Negative zero compares equal to 0 and leaves here, before any sign is written.
  if (value == 0) {
    return "0";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Infinity" : "Infinity";
  }
  // Every integer below 2^53 is a double of its own, so its shortest digits
  // are all of its digits: the common ids and counts need no exponent work.
  constexpr double kExactIntegers = 9007199254740992.0;
  if (std::fabs(value) < kExactIntegers && value == std::trunc(value)) {
    char integer[24];
    const auto end =
        std::to_chars(integer, integer + sizeof(integer), static_cast<int64_t>(value)).ptr;
    return std::string(integer, end);
  }
  // The shortest round-trip digits, as d.ddde+x.
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                     std::chars_format::scientific);
  std::string digits;
  const char* cursor = buffer;
  for (; cursor < written.ptr && *cursor != 'e'; ++cursor) {
    if (*cursor != '.') {
      digits += *cursor;
    }
  }
  int exponent = 0;
  // to_chars writes no terminator; read the exponent up to where it stopped.
  const char* exponentText = cursor + 1 < written.ptr && cursor[1] == '+' ? cursor + 2 : cursor + 1;
  std::from_chars(exponentText, written.ptr, exponent);
  const int k = static_cast<int>(digits.size());
  // With k digits and the point after n of them, 1e20 has k = 1 and n = 21 and is written as 1 and
  // 20 zeros, while 1e21 has n = 22 and takes the exponent form.
  const int n = exponent + 1;  // the point goes after n digits

  std::string text = value < 0 ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // The point falls inside the digits: 123.45 has digits "12345" and n = 3.
    text.append(digits, 0, static_cast<size_t>(n));
    text += '.';
    text.append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // For 0.00012 the digits are "12" and n is -3, so three zeros follow "0.".
    text += "0.";
    text.append(static_cast<size_t>(-n), '0');
    text += digits;
  } else {
    // The exponent form needs n - 1, as one digit stands before the point: 1.5e-7 has n = -6 and
    // ends in "e-7".
    text += digits[0];
    if (k > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += n - 1 >= 0 ? "e+" : "e-";
    text += std::to_string(std::abs(n - 1));
  }
  return text;
}

void appendScriptNumber(double value, std::u16string& out) {
  for (const char c : formatScriptNumber(value)) {
    out += static_cast<char16_t>(c);
  }
}

size_t scanJsonNumber(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == u'-') {
    ++i;
  }
  if (i >= text.size() || !isDigit(text[i])) {
    return 0;
  }
  // A leading zero stands alone, so "01" measures 1 and the second digit is left for the caller to
  // refuse.
  i = text[i] == u'0' ? i + 1 : scanDigits(text, i);
  if (i < text.size() && text[i] == u'.') {
    const size_t fraction = scanDigits(text, i + 1);
    // Unlike the Number(text) scanner, JSON demands a digit after the point, so "1." fails as a
    // whole; an exponent without digits fails likewise.
    if (fraction == i + 1) {
      return 0;
    }
    i = fraction;
  }
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-')) {
      ++exponent;
    }
    const size_t digits = scanDigits(text, exponent);
    if (digits == exponent) {
      return 0;
    }
    i = digits;
  }
  return i;
}

double readDecimalNumber(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (const char16_t unit : text) {
    // The narrowing loses nothing, since text accepted by a scanner is ASCII.
    ascii += static_cast<char>(unit);
  }
  double value = 0;
  const auto result =
      std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  // from_chars reports overflow and underflow with the same error and leaves the value unset, so
  // the leading exponent decides: "1e400" gives 400 and infinity, "1e-400" gives -400 and zero.
  if (result.ec == std::errc::result_out_of_range) {
    const bool negative = !ascii.empty() && ascii[0] == '-';
    value = leadingExponent(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
  }
  return value;
}

double stringToScriptNumber(std::u16string_view text) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  while (!text.empty() && isScriptBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isScriptBlank(text.back())) {
    text.remove_suffix(1);
  }
  if (text.empty()) {
    return 0;
  }
  // Prefixes are looked for before the sign is removed, so "-0x10" ends as NaN. A bare "0x" is too
  // short to enter and also becomes NaN, as the decimal scan stops after the zero.
  if (text.size() > 2 && text[0] == u'0') {
    // Setting bit 0x20 folds an upper-case letter to lower case, so "0X" and "0x" read alike.
    const char16_t marker = text[1] | 0x20;
    const int radix = marker == u'x' ? 16 : marker == u'o' ? 8 : marker == u'b' ? 2 : 0;
    if (radix != 0) {
      return readRadixInteger(text.substr(2), radix);
    }
  }
  bool negative = false;
  if (text[0] == u'+' || text[0] == u'-') {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  double value = kNaN;
  if (text == u"Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (!text.empty() && scanStringDecimal(text) == text.size()) {
    // from_chars wants digits before an exponent or a point; add a zero.
    std::u16string literal = text[0] == u'.' ? u"0" + std::u16string(text) : std::u16string(text);
    value = readDecimalNumber(literal);
  }
  // Negating NaN leaves NaN, so refused texts need no case of their own, and "-0" keeps its
  // negative zero.
  return negative ? -value : value;
}

}  // namespace vantor::json
