#include "platform/codec.h"

#include <gtest/gtest.h>

namespace vantor::platform {
namespace {

// Narrow literals are GBK in this build; u"" literals are UTF-16.
TEST(CodecTest, NarrowLiteralsAreGbk) {
  EXPECT_EQ(std::string("中"), std::string("\xD6\xD0"));
  EXPECT_EQ(std::string("记录"), std::string("\xBC\xC7\xC2\xBC"));
}

struct GbkCase {
  std::string gbk;
  std::u16string utf16;
};

TEST(CodecTest, GbkRoundTrips) {
  const GbkCase cases[] = {
      {"", u""},
      {"abc 123", u"abc 123"},
      {"中文", u"中文"},
      {"配置.ini", u"配置.ini"},
      {"\x80", u"\u20AC"},      // euro sign, single byte in code page 936
      {"\xA1\xA4", u"\u00B7"},  // middle dot
      {"\x95\x5C", u"\u661E"},  // trail byte is a backslash
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // zeros are converted, not cut
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePageToUtf16(c.gbk), c.utf16) << c.gbk;
    EXPECT_EQ(utf16ToCodePage(c.utf16), c.gbk) << c.gbk;
  }
}

TEST(CodecTest, GbkCannotHoldBecomesQuestionMark) {
  EXPECT_EQ(utf16ToCodePage(u"a\u0E01b"), "a?b");  // Thai letter
  EXPECT_EQ(utf16ToCodePage(u"x\U0001F600y"), "x??y");
}

TEST(CodecTest, BadGbkBytesNeverFailTheWholeText) {
  // A lone lead byte at the end: the rest of the text survives.
  const std::u16string text = codePageToUtf16("ab\xD6");
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 2), u"ab");
}

struct Utf8Case {
  std::string utf8;
  std::u16string utf16;
};

TEST(CodecTest, Utf8RoundTrips) {
  const Utf8Case cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC3\xA9", u"\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePageToUtf16(c.utf8, CodePage::kUtf8), c.utf16) << c.utf8;
    EXPECT_EQ(utf16ToCodePage(c.utf16, CodePage::kUtf8), c.utf8) << c.utf8;
  }
}

TEST(CodecTest, BadUtf8IsReplacedNotFatal) {
  const Utf8Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"a\xE4\xB8"
       "b",
       u"a\uFFFDb"},                            // truncated sequence before an ASCII byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePageToUtf16(c.utf8, CodePage::kUtf8), c.utf16) << c.utf8;
  }
}

TEST(CodecTest, LoneSurrogateIsReplaced) {
  const std::u16string lone =
      u"a\xD800"
      u"b";
  EXPECT_EQ(utf16ToCodePage(lone, CodePage::kUtf8),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf16ToCodePage(lone).front(), 'a');
  EXPECT_EQ(utf16ToCodePage(lone).back(), 'b');
}

TEST(CodecTest, GbkAndUtf8Shorthands) {
  EXPECT_EQ(gbkToUtf8("中"), "\xE4\xB8\xAD");
  EXPECT_EQ(utf8ToGbk("\xE4\xB8\xAD"), "中");
}

}  // namespace
}  // namespace vantor::platform
