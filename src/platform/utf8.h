// UTF-8 <-> UTF-16, written once for both builds so that invalid input is
// replaced the same way everywhere (U+FFFD per bad sequence, as the Windows
// conversion does).
//
// A sequence never takes an ASCII byte (below 0x80) and never gives an ASCII
// unit, so any part of a text that starts at a sequence boundary (the text's
// start or an ASCII byte) converts to the same units as it does inside the
// whole text; the JSON parser relies on this to convert one token at a time.
// Thread-safe: pure functions.
#ifndef VANTOR_PLATFORM_UTF8_H_
#define VANTOR_PLATFORM_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor::platform {

// One sequence read from a lead byte of 0x80 or above: how many bytes it
// takes and how many UTF-16 units it gives (2 for a character past U+FFFF).
struct Utf8Sequence {
  size_t bytes;
  size_t units;
  char32_t codePoint;  // U+FFFD for a bad sequence
};

// Reads the sequence at `text[0]` of the `n` bytes there (n >= 1, text[0]
// 0x80 or above). A bad sequence is replaced up to the first byte that cannot
// continue it, so one bad byte never swallows a following good character; the
// second byte's range also rules out overlong forms, surrogates and code
// points past U+10FFFF, so each bad byte is replaced on its own.
inline Utf8Sequence readUtf8Sequence(const char* text, size_t n) noexcept {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  char32_t cp = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {1, 1, 0xFFFD};
  }
  size_t taken = 1;
  while (taken < length) {
    if (taken >= n) {
      return {taken, 1, 0xFFFD};
    }
    const auto next = static_cast<unsigned char>(text[taken]);
    const bool inRange = taken == 1 ? (next >= low && next <= high) : (next & 0xC0) == 0x80;
    if (!inRange) {
      return {taken, 1, 0xFFFD};
    }
    cp = (cp << 6) | (next & 0x3F);
    ++taken;
  }
  return {taken, cp < 0x10000 ? size_t{1} : size_t{2}, cp};
}

// Converts the start of `text` into `out` until at least `units` units are
// written or the text ends, and returns how many were written: `units`, or
// one more when the last character is a surrogate pair, or fewer at the
// text's end. `out` has room for min(text.size(), units + 1) units. The units
// are those utf8ToUtf16(text) begins with.
size_t utf8ToUtf16Prefix(std::string_view text, size_t units, char16_t* out) noexcept;

// The length of utf8ToUtf16(text), without making it.
size_t utf8Utf16Length(std::string_view text) noexcept;

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of `text` to `out`.
void appendUtf8(std::string& out, std::u16string_view text);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_UTF8_H_
