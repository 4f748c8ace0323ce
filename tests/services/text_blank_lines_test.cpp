/*
 * A table of texts checks that lines holding nothing but blanks vanish together with their line
 * break, while other lines keep their own spacing.
 */
#include "services/text_blank_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

// One input and its exact result; name appears in the failure message.
struct BlankLinesCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(RemoveBlankLinesTest, Cases) {
  const BlankLinesCase cases[] = {
      {"a line break alone", "\r\n", ""},
      {"no line break", "  a b  ", "  a b  "},
      {"empty", "", ""},
      {"lines kept", "a\r\nb", "a\r\nb"},
      {"one empty line", "a\r\n\r\nb", "a\r\nb"},
      {"several empty lines", "a\r\n\r\n\r\n\r\nb", "a\r\nb"},
      {"lines of blanks", "a\r\n  \t\r\n \r\nb", "a\r\nb"},
      {"leading and trailing breaks", "\r\na\r\nb\r\n", "a\r\nb"},
      {"blanks in text lines stay", " a \r\n\r\n b ", " a \r\n b "},
      {"chinese", "群号\r\n\r\n12345\r\n", "群号\r\n12345"},
  };
  // Breaks at either end go too: "\r\na\r\nb\r\n" leaves "a\r\nb", without a final break.
  for (const auto& c : cases)
    EXPECT_EQ(removeBlankLines(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace vantor::services
