/*
 * Checks conversion between UTF-16 and named character sets: known sets in both directions, the
 * matching of names, and the replacements used for characters or bytes that cannot be converted.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::platform {
namespace {

using namespace std::string_literals;

// bytes is a std::string because UTF-16 data contains zero bytes; the s suffix on those literals
// keeps them from ending at the first zero.
struct CharsetCase {
  const char* charset;
  std::u16string text;
  std::string bytes;
};

// Every set both ways; the same bytes in both builds.
TEST(CharsetTest, KnownSetsRoundTrip) {
  const CharsetCase cases[] = {
      {"UTF-8", u"中文 a", "\xE4\xB8\xAD\xE6\x96\x87 a"},
      {"GBK", u"中文 a", "\xD6\xD0\xCE\xC4 a"},
      {"GB2312", u"中文", "\xD6\xD0\xCE\xC4"},
      {"Big5", u"中文", "\xA4\xA4\xA4\xE5"},
      {"Unicode", u"中a", "\x2D\x4E\x61\x00"s},
      {"UTF-16BE", u"中a", "\x4E\x2D\x00\x61"s},
      {"UnicodeFFFE", u"a", "\x00\x61"s},
      {"ISO-8859-1", u"caf\u00E9", "caf\xE9"},
      {"Windows-1252", u"\u20AC5",
       "\x80"
       "5"},
      {"Windows-1251", u"\u0416", "\xC6"},
      {"Shift_JIS", u"日本", "\x93\xFA\x96\x7B"},
      {"EUC-KR", u"\uD55C", "\xC7\xD1"},
      {"KOI8-R", u"\u0416", "\xF6"},
      {"US-ASCII", u"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(charsetToUtf16(c.bytes, c.charset), c.text) << c.charset;
    EXPECT_EQ(utf16ToCharset(c.text, c.charset), c.bytes) << c.charset;
  }
}

TEST(CharsetTest, NamesIgnoreAsciiCase) {
  for (const char* name : {"utf-8", "UTF8", "Utf-8", "gbk", "Gb2312", "CP936", "unicode", "BIG5"}) {
    EXPECT_TRUE(isKnownCharset(name)) << name;
  }
  // Names are matched whole: a trailing space is not trimmed, and full-width letters do not fold
  // to ASCII.
  for (const char* name : {"", "klingon", "utf-9", "gbk ", "ｇｂｋ"}) {
    EXPECT_FALSE(isKnownCharset(name)) << name;
    EXPECT_FALSE(charsetToUtf16("a", name)) << name;
    EXPECT_FALSE(utf16ToCharset(u"a", name)) << name;
  }
}

TEST(CharsetTest, UnencodableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(utf16ToCharset(u"a\u0E01b", "Big5"), "a?b");
  // The emoji is a surrogate pair, and each of its two UTF-16 units becomes a question mark.
  EXPECT_EQ(utf16ToCharset(u"x\U0001F600y", "Shift_JIS"), "x??y");
  EXPECT_EQ(utf16ToCharset(u"\u4E2D", "ISO-8859-1"), "?");
}

TEST(CharsetTest, OddUtf16ByteCountEndsInAReplacement) {
  // The bytes 61 00 form "a"; the single 62 left over becomes U+FFFD.
  EXPECT_EQ(charsetToUtf16("\x61\x00\x62"s, "Unicode"), u"a\uFFFD");
}

}  // namespace
}  // namespace vantor::platform
