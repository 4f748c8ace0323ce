#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vantor::platform {
namespace {

// Every byte value, classified by hand: the helpers must agree with ASCII and
// leave every byte from 0x80 on (GBK lead and trail bytes) alone.
TEST(AsciiTest, ClassesAndCaseOfEveryByte) {
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const bool digit = value >= '0' && value <= '9';
    const bool upper = value >= 'A' && value <= 'Z';
    const bool lower = value >= 'a' && value <= 'z';
    SCOPED_TRACE(value);
    EXPECT_EQ(isAsciiDigit(c), digit);
    EXPECT_EQ(isAsciiAlpha(c), upper || lower);
    EXPECT_EQ(isAsciiAlphanumeric(c), digit || upper || lower);
    EXPECT_EQ(asciiLower(c), upper ? static_cast<char>(value + 32) : c);
    EXPECT_EQ(asciiUpper(c), lower ? static_cast<char>(value - 32) : c);
    EXPECT_EQ(isAsciiDigit(static_cast<char16_t>(value)), digit);
  }
  // A UTF-16 unit whose low byte is a digit is no digit.
  EXPECT_FALSE(isAsciiDigit(u'\uFF10'));  // full-width zero
  EXPECT_FALSE(isAsciiDigit(static_cast<char16_t>(0x0130)));
}

TEST(AsciiTest, HexDigitValues) {
  const struct {
    char c;
    int value;
  } cases[] = {
      {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
      {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\xC6', -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexDigitValue(c.c), c.value) << c.c;
    EXPECT_EQ(isAsciiHexDigit(c.c), c.value >= 0) << c.c;
  }
}

TEST(AsciiTest, CaseBlindComparisons) {
  const struct {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool aStartsWithB;
  } cases[] = {
      {"Content-Length", "content-length", true, true},
      {"HTTPS://x", "https://", false, true},
      {"http", "https", false, false},
      {"", "", true, true},
      {"abc", "", false, true},
      // Only ASCII letters fold: "[" and "{" differ by 0x20 as "A" and "a" do.
      {"[", "{", false, false},
      {"@", "`", false, false},
      // GBK bytes compare as they are; 0xC6 would fold under a Latin-1 locale.
      {"\xC6\xB7", "\xE6\xB7", false, false},
      {"\xB2\xE2"
       "Ab",
       "\xB2\xE2"
       "aB",
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
    EXPECT_EQ(equalIgnoringAsciiCase(c.a, c.b), c.equal);
    EXPECT_EQ(equalIgnoringAsciiCase(c.b, c.a), c.equal);
    EXPECT_EQ(startsWithIgnoringAsciiCase(c.a, c.b), c.aStartsWithB);
  }
  static_assert(equalIgnoringAsciiCase("wss", "WsS"));
}

}  // namespace
}  // namespace vantor::platform
