/*
 * Converts between UTF-8 and UTF-16 by alternating two steps: a bulk copy of an ASCII run, then
 * one non-ASCII character handled by itself. utf8ToUtf16 and appendUtf8 make room for the worst
 * case, let the writer fill it and cut the string to what was written. utf8Utf16Length walks the
 * same sequences without writing, so its count matches the conversion.
 */
#include "platform/utf8.h"

#include "platform/codec_ascii.h"

namespace vantor::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

char16_t* putCodePoint(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600 here: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200 give
    // 0xDE00.
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

// Writes the UTF-8 form of `text` at `out`, which has room for 3 bytes per
// unit, and returns the end of what was written.
char* putUtf8(std::u16string_view text, char* out) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t run = narrowAsciiRun(text.data() + i, n - i, out);
    i += run;
    out += run;
    if (i >= n) {
      break;
    }
    char32_t cp = text[i];
    // A high surrogate counts as half of a pair only if a low one follows inside the text: 0xD83D
    // 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Any other surrogate becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    ++i;
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace

size_t utf8ToUtf16Prefix(std::string_view text, size_t units, char16_t* out) noexcept {
  char16_t* w = out;
  size_t written = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && written < units) {
    const size_t room = units - written;
    // The run is capped by both the room and the bytes left, so ASCII cannot pass `units`; a pair
    // below can, by one.
    const size_t run = widenAsciiRun(text.data() + i, room < n - i ? room : n - i, w);
    i += run;
    w += run;
    written += run;
    if (i >= n || written >= units) {
      break;
    }
    const Utf8Sequence sequence = readUtf8Sequence(text.data() + i, n - i);
    w = putCodePoint(w, sequence.codePoint);
    written += sequence.units;
    i += sequence.bytes;
  }
  return written;
}

size_t utf8Utf16Length(std::string_view text) noexcept {
  size_t units = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++units;
      ++i;
      continue;
    }
    const Utf8Sequence sequence = readUtf8Sequence(text.data() + i, n - i);
    units += sequence.units;
    i += sequence.bytes;
  }
  return units;
}

std::u16string utf8ToUtf16(std::string_view text) {
  // No sequence gives more units than it has bytes.
  std::u16string out(text.size(), u'\0');
  out.resize(utf8ToUtf16Prefix(text, text.size(), out.data()));
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  const size_t start = out.size();
  // Three bytes per unit are enough: a single unit takes at most 3, and a pair takes 4 for its two
  // units.
  out.resize(start + text.size() * 3);
  char* end = putUtf8(text, out.data() + start);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace vantor::platform
