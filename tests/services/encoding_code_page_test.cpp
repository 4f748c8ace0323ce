/*
 * Checks the conversion of bytes between named code pages, from a table of inputs and exact
 * results, and then the start position that leaves out the beginning of a result. Plain literals
 * serve as GBK and u8 literals as UTF-8.
 */
#include "services/encoding_code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

using namespace std::string_literals;

std::string utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// An empty source means UTF-8 and an empty target means GBK.
struct ConvertCase {
  const char* name;
  std::string bytes;
  std::string source;
  std::string target;
  std::string expected;
};

TEST(ConvertCodePageTest, Cases) {
  // Unicode here means little-endian UTF-16 without a mark, so 中, U+4E2D, becomes 2D 4E. A
  // character the target lacks turns into a question mark, and an unknown name on either side
  // gives an empty result.
  const ConvertCase cases[] = {
      {"defaults: UTF-8 to GBK", utf8(u8"记录 ok"), "", "", "记录 ok"},
      {"named", utf8(u8"中文"), "UTF-8", "GBK", "中文"},
      {"names ignore case", utf8(u8"中文"), "utf-8", "gb2312", "中文"},
      {"GBK to UTF-8", "中文", "gbk", "Utf-8", utf8(u8"中文")},
      {"GBK to UTF-16", "中", "GBK", "unicode", "\x2D\x4E"},
      {"Big5 to GBK", "\xA4\xA4\xA4\xE5", "big5", "", "中文"},
      {"byte-order mark dropped", "\xEF\xBB\xBF" + utf8(u8"中"), "", "", "中"},
      {"UTF-16 mark dropped", "\xFF\xFE\x2D\x4E", "Unicode", "", "中"},
      {"what GBK cannot hold", utf8(u8"aกb"), "", "", "a?b"},
      {"UTF-8 to UTF-8 keeps every character", utf8(u8"a😀b"), "", "UTF-8", utf8(u8"a😀b")},
      {"empty", "", "", "", ""},
      {"unknown source", "abc", "klingon", "", ""},
      {"unknown target", "abc", "", "klingon", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertCodePage(c.bytes, c.source, c.target), c.expected) << c.name;
  }
}

TEST(ConvertCodePageTest, StartPositionSkipsConvertedBytes) {
  EXPECT_EQ(convertCodePage("ab", "GBK", "Unicode", 0), "a\0b\0"s);
  // The position counts bytes of the converted text, not of the input: 2 skips the two bytes of a.
  // A position at the end, past it or below zero gives an empty result.
  EXPECT_EQ(convertCodePage("ab", "GBK", "Unicode", 2), "b\0"s);
  EXPECT_EQ(convertCodePage("ab", "GBK", "Unicode", 4), "");
  EXPECT_EQ(convertCodePage("ab", "GBK", "Unicode", 5), "");
  EXPECT_EQ(convertCodePage("ab", "GBK", "Unicode", -1), "");
}

}  // namespace
}  // namespace vantor::services
