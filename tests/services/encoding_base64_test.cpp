/*
 * Checks the Base64 decoder with tables of a text and the exact bytes it must give, first for
 * standard input and then for the loose forms it accepts. Further tests cover incomplete last
 * groups, the optional removal of trailing zero bytes and a long text.
 */
#include "services/encoding_base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

// Expected values with zero bytes need the s suffix; a plain literal would end at the first zero.
struct DecodeCase {
  const char* name;
  std::string text;
  std::string bytes;
};

using namespace std::string_literals;

TEST(Base64DecodeTest, Rfc4648Vectors) {
  const DecodeCase cases[] = {
      {"empty", "", ""},
      {"f", "Zg==", "f"},
      {"fo", "Zm8=", "fo"},
      {"foo", "Zm9v", "foo"},
      {"foob", "Zm9vYg==", "foob"},
      {"fooba", "Zm9vYmE=", "fooba"},
      {"foobar", "Zm9vYmFy", "foobar"},
      {"all values", "+/8A", "\xFB\xFF\x00"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base64Decode(c.text), c.bytes) << c.name;
}

TEST(Base64DecodeTest, LenientForms) {
  // Blanks are skipped wherever they stand, including the GBK full-width space A1 A1. Missing
  // padding counts as zero bits: QQ gives 01000001 and then two zero bytes, whereas QQ== gives the
  // A alone.
  const DecodeCase cases[] = {
      {"one byte", "QQ==", "A"},
      {"missing padding reads as zeros", "QQ", "A\0\0"s},
      {"CR LF between groups", "Zm9v\r\nYmFy", "foobar"},
      {"bare LF inside a group", "Zm\n9vYmFy", "foobar"},
      {"bare CR", "Zm9v\rYmFy", "foobar"},
      {"tab", "Zm9v\tYg==", "foob"},
      {"spaces", " Zm 9v ", "foo"},
      {"full-width space", "Zm9v\xA1\xA1Yg==", "foob"},
      {"only blanks", " \r\n\t", ""},
      {"padding alone", "====", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base64Decode(c.text), c.bytes) << c.name;
}

TEST(Base64DecodeTest, ALastGroupNeverCostsAnEarlierByte) {
  // A leftover group without any data character adds nothing. A single Y has the value 24, bits
  // 011000, and gives the byte 0x60 and two zero bytes.
  const DecodeCase cases[] = {
      {"lone padding after a group", "Zm9v=", "foo"},
      {"lone bad character after a group", "Zm9v*", "foo"},
      {"two padding characters", "Zm9v==", "foo"},
      {"one character of a new group", "Zm9vY", "foo`\0\0"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base64Decode(c.text), c.bytes) << c.name;
}

TEST(Base64DecodeTest, TrimRemovesTrailingZeroBytes) {
  EXPECT_EQ(base64Decode("QQ", true), "A");
  EXPECT_EQ(base64Decode("AAAA", true), "");
  // AEEA decodes to 00 41 00, and only the last zero goes; leading and inner zeros stay.
  EXPECT_EQ(base64Decode("AEEA", true), "\0A"s);
  EXPECT_EQ(trimTrailingZeroBytes("a\0b\0\0"s), "a\0b"s);
  EXPECT_EQ(trimTrailingZeroBytes("\0\0"s), "");
  EXPECT_EQ(trimTrailingZeroBytes(""), "");
}

TEST(Base64DecodeTest, LongTextRoundsUp) {
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text += "Zm9v";
  const std::string bytes = base64Decode(text);
  ASSERT_EQ(bytes.size(), 30000u);
  EXPECT_EQ(bytes.substr(29997), "foo");
}

}  // namespace
}  // namespace vantor::services
