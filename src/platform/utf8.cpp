#include "platform/utf8.h"

#include "platform/codec_ascii.h"

namespace vantor::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

char16_t* putCodePoint(char16_t* out, char32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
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

std::u16string utf8ToUtf16(std::string_view text) {
  // No sequence gives more units than it has bytes.
  std::u16string out(text.size(), u'\0');
  char16_t* w = out.data();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const size_t run = widenAsciiRun(text.data() + i, n - i, w);
    i += run;
    w += run;
    if (i >= n) {
      break;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07;
    }
    // A bad sequence is replaced up to the first byte that cannot continue it,
    // so one bad byte never swallows a following good character.
    // The second byte's range also rules out overlong forms, surrogates and
    // code points past U+10FFFF, so each bad byte is replaced on its own.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    } else if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
    size_t taken = 1;
    bool valid = length != 0;
    while (valid && taken < length) {
      const auto next = i + taken < n ? static_cast<unsigned char>(text[i + taken]) : 0;
      const bool inRange = taken == 1 ? (next >= low && next <= high) : isContinuation(next);
      if (i + taken >= n || !inRange) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
      ++taken;
    }
    if (valid) {
      w = putCodePoint(w, cp);
    } else {
      *w++ = kReplacement;
    }
    i += taken;
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  const size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* end = putUtf8(text, out.data() + start);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace vantor::platform
