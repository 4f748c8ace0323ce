// Byte classes of GBK texts.
//
// A GBK character is one byte below 0x80, or a first byte 0x81-0xFE followed by
// a second byte 0x40-0xFE. Second bytes include "\", "[", "]" and ASCII letters,
// so code that looks for those must step over whole characters.
//
// Pure functions; thread-safe.
#ifndef VANTOR_PLATFORM_GBK_BYTES_H_
#define VANTOR_PLATFORM_GBK_BYTES_H_

#include <cstddef>
#include <string_view>

namespace vantor::platform {

// True when `c` opens a two-byte GBK character.
inline bool isGbkLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// Returns the length in bytes (1 or 2) of the character that starts at byte
// `index` of `text`; a lead byte at the very end counts as one character.
// REQUIRES: index < text.size().
inline size_t gbkCharLength(std::string_view text, size_t index) {
  return isGbkLeadByte(text[index]) && index + 1 < text.size() ? 2 : 1;
}

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_GBK_BYTES_H_
