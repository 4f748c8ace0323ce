// GBK through glibc's iconv ("CP936", which matches the Windows code page,
// 0x80 = euro sign included). iconv is asked one character at a time, once, to
// build two lookup tables; after that a conversion is a table walk.
#include "platform/gbk_codec.h"

#include <iconv.h>

#include <array>
#include <memory>

#include "platform/codec_ascii.h"

namespace vantor::platform {
namespace {

constexpr char16_t kUnmapped = 0;

struct GbkTables {
  // Two-byte characters by (lead - 0x81) * 256 + trail; 0 where undefined.
  std::array<char16_t, 126 * 256> decode{};
  // UTF-16 unit -> GBK bytes (high byte lead, or a single byte < 0x100); 0 where
  // GBK has no such character.
  std::array<uint16_t, 65536> encode{};
  char16_t singleByte0x80 = kUnmapped;
};

char16_t iconvOne(iconv_t cd, const char* bytes, size_t length) {
  char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = length;
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      sizeof(out) - outLeft != 2) {
    return kUnmapped;
  }
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                               (static_cast<unsigned char>(out[1]) << 8));
}

const GbkTables& gbkTables() {
  // Never destroyed: a plugin thread may still convert texts while the host
  // process runs its exit-time destructors.
  static const GbkTables* const tables = []() -> const GbkTables* {
    auto t = std::make_unique<GbkTables>();
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      return t.release();
    }
    const char euro = static_cast<char>(0x80);
    t->singleByte0x80 = iconvOne(cd, &euro, 1);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) {
          continue;
        }
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char16_t unit = iconvOne(cd, pair, 2);
        t->decode[(lead - 0x81) * 256 + trail] = unit;
        if (unit != kUnmapped && t->encode[unit] == 0) {
          t->encode[unit] = static_cast<uint16_t>(lead << 8 | trail);
        }
      }
    }
    iconv_close(cd);
    if (t->singleByte0x80 != kUnmapped) {
      t->encode[t->singleByte0x80] = 0x80;
    }
    return t.release();
  }();
  return *tables;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view text) {
  const GbkTables& t = gbkTables();
  // No character gives more units than it has bytes.
  std::u16string out(text.size(), u'\0');
  char16_t* w = out.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t run = widenAsciiRun(text.data() + i, n - i, w);
    i += run;
    w += run;
    if (i >= n) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x80) {
      *w++ = t.singleByte0x80 != kUnmapped ? t.singleByte0x80 : u'?';
    } else if (byte == 0xFF || i + 1 >= n) {
      *w++ = u'?';
    } else {
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      const char16_t unit = trail >= 0x40 ? t.decode[(byte - 0x81) * 256 + trail] : kUnmapped;
      if (unit != kUnmapped) {
        *w++ = unit;
        ++i;
      } else {
        // An undefined pair: the lead byte alone is lost; a trail byte that is
        // ASCII stays a character of its own.
        *w++ = u'?';
        if (trail >= 0x80) {
          ++i;
        }
      }
    }
    ++i;
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

std::string utf16ToGbk(std::u16string_view text) {
  std::string out;
  appendGbk(out, text);
  return out;
}

void appendGbk(std::string& out, std::u16string_view text) {
  const size_t start = out.size();
  out.resize(start + text.size() * 2);
  char* end = putGbk(out.data() + start, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

char* putGbk(char* out, std::u16string_view text) noexcept {
  const GbkTables& t = gbkTables();
  char* w = out;
  const size_t n = text.size();
  size_t i = 0;
  // A character outside the BMP has no GBK form; each of its two units becomes
  // '?', as the Windows conversion writes it.
  while (i < n) {
    const size_t run = narrowAsciiRun(text.data() + i, n - i, w);
    i += run;
    w += run;
    if (i >= n) {
      break;
    }
    const uint16_t bytes = t.encode[text[i++]];
    if (bytes == 0) {
      *w++ = '?';
    } else if (bytes < 0x100) {
      *w++ = static_cast<char>(bytes);
    } else {
      *w++ = static_cast<char>(bytes >> 8);
      *w++ = static_cast<char>(bytes & 0xFF);
    }
  }
  return w;
}

}  // namespace vantor::platform
