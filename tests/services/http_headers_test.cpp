/*
 * Checks the text helpers for request headers: Base64, capital letters in names, and splitting a
 * line into name and value. Inputs are byte strings and may hold nulls or double-byte characters.
 */
#include "services/http_headers.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

TEST(HttpHeadersTest, Base64EncodeMatchesTheRfc4648Vectors) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
      {"user:pw", "dXNlcjpwdw=="},
  };
  // The bytes FF FE 00 split into the six-bit values 63, 63, 56 and 0, giving "//4A"; the null
  // byte must be encoded, not end the text.
  for (const Case& c : cases) {
    EXPECT_EQ(base64Encode(c.bytes), c.text) << c.bytes;
  }
}

TEST(HttpHeadersTest, CapitalizeFirst) {
  EXPECT_EQ(capitalizeFirst(""), "");
  EXPECT_EQ(capitalizeFirst("accept"), "Accept");
  EXPECT_EQ(capitalizeFirst("aCCEPT"), "ACCEPT");
  EXPECT_EQ(capitalizeFirst("1a"), "1a");
  // The first byte is no ASCII letter, so a double-byte character stays whole.
  EXPECT_EQ(capitalizeFirst("\xB0\xA1"), "\xB0\xA1");
}

TEST(HttpHeadersTest, NormalizeHeaderNames) {
  struct Case {
    std::string headers;
    std::string normalized;
  } cases[] = {
      {"content-type: x", "Content-Type: x"},
      {"x-requested-with:y", "X-Requested-With:y"},
      {"a:1\r\n", "A:1"},
      {"a:1\r\n\r\nno colon\r\nb-:2", "A:1\r\nB-:2"},
      {" accept : v", " accept : v"},
      {"x--y: 1", "X--Y: 1"},
      {"uSER-aGENT: v:w", "USER-AGENT: v:w"},
      {"", ""},
      {"\r\nreferer: http://a/b", "Referer: http://a/b"},
  };
  // Empty lines and lines without a colon vanish, along with the final line break. A letter is
  // raised at the start and after each hyphen of the name, so a leading blank leaves " accept " as
  // it is, and values are untouched.
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeHeaderNames(c.headers), c.normalized) << c.headers;
  }
}

TEST(HttpHeadersTest, HeaderNameAndValue) {
  struct Case {
    std::string line;
    std::string name;
    std::string value;
  } cases[] = {
      {"Name: value", "Name", "value"},
      {"  Name :  a: b  ", "Name", "a: b"},
      {"no colon", "", ""},
      {":only value", "", "only value"},
      {"\xA1\xA1X\xA1\xA1:\xA1\xA1y", "X", "y"},
  };
  // The first colon divides the line, so later ones belong to the value. The byte pair A1 A1, a
  // full-width blank in code page 936, is trimmed like a space.
  for (const Case& c : cases) {
    EXPECT_EQ(headerName(c.line), c.name) << c.line;
    EXPECT_EQ(headerValue(c.line), c.value) << c.line;
  }
}

}  // namespace
}  // namespace vantor::services
