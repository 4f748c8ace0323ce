// ASCII character classes and letter case, independent of any locale.
//
// Protocol texts (URL schemes, host and header names, HTML references, INI
// names, Windows device names) compare and parse by ASCII alone. The C
// library's <cctype> answers by the process's locale, and its functions take
// an int whose negative values (GBK bytes in a signed char) are undefined; these
// take a char (or a UTF-16 unit) and leave every byte outside ASCII as it is,
// so a GBK character's bytes never match a letter by case.
//
// Pure functions; thread-safe.
#ifndef VANTOR_PLATFORM_ASCII_H_
#define VANTOR_PLATFORM_ASCII_H_

#include <string_view>

namespace vantor::platform {

constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAsciiDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

constexpr bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isAsciiAlphanumeric(char c) {
  return isAsciiAlpha(c) || isAsciiDigit(c);
}

// Returns the value 0-15 of the hex digit `c` (either case), or -1.
constexpr int hexDigitValue(char c) {
  if (isAsciiDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

constexpr bool isAsciiHexDigit(char c) {
  return hexDigitValue(c) >= 0;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when `a` and `b` are equal but for the case of ASCII letters.
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// True when `text` begins with `prefix`, ASCII letter case ignored.
constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_ASCII_H_
