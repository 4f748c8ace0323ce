// The ASCII fast path shared by the code-page conversions.
//
// ASCII reads the same in GBK, UTF-8 and UTF-16, and nearly every text the
// plugin converts (JSON texts, keys, paths, host requests) is mostly ASCII, so
// the converters copy ASCII runs eight units at a time and only fall back to
// their tables for the rest. For the codec's own files only.
//
// Thread-safe: pure functions.
#ifndef VANTOR_PLATFORM_CODEC_ASCII_H_
#define VANTOR_PLATFORM_CODEC_ASCII_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantor::platform {

// Widens the ASCII bytes at the start of `in[0, n)` into `out` and returns
// how many it took: it stops at the first byte of 0x80 or above.
inline size_t widenAsciiRun(const char* in, size_t n, char16_t* out) noexcept {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    if ((word & 0x8080808080808080ull) != 0) {
      break;
    }
    for (size_t k = 0; k < 8; ++k) {
      out[i + k] = static_cast<unsigned char>(in[i + k]);
    }
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(in[i]) < 0x80) {
    out[i] = static_cast<unsigned char>(in[i]);
    ++i;
  }
  return i;
}

// Narrows the units below U+0080 at the start of `in[0, n)` into `out` and
// returns how many it took.
inline size_t narrowAsciiRun(const char16_t* in, size_t n, char* out) noexcept {
  size_t i = 0;
  while (i + 4 <= n) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    if ((word & 0xFF80FF80FF80FF80ull) != 0) {
      break;
    }
    for (size_t k = 0; k < 4; ++k) {
      out[i + k] = static_cast<char>(in[i + k]);
    }
    i += 4;
  }
  while (i < n && in[i] < 0x80) {
    out[i] = static_cast<char>(in[i]);
    ++i;
  }
  return i;
}

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_CODEC_ASCII_H_
