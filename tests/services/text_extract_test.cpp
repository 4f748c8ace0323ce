/*
 * Two cutting helpers are checked with tables: one returns the text before a delimiter, the other
 * the text between an opening and a closing one. Both take a start position and a flag for
 * ignoring letter case, and both respect double-byte characters. An empty result stands for a
 * missing delimiter as well as for a piece that really is empty, so callers cannot tell these
 * apart.
 */
#include "services/text_extract.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

struct BeforeCase {
  const char* name;
  std::string text;
  std::string delimiter;
  // Counts bytes from 1 and searches forward, with 0 treated as 1. A negative value searches for
  // the last delimiter instead: -1 takes the whole text and -2 leaves out the final byte, so
  // "a=b==" is searched as "a=b=" and gives "a=b".
  int64_t start;
  bool caseInsensitive;
  std::string expected;
};

TEST(TextBeforeTest, Cases) {
  const BeforeCase cases[] = {
      {"first delimiter", "a=b=c", "=", 1, false, "a"},
      {"from start", "a=b=c", "=", 3, false, "a=b"},
      {"zero start counts as one", "a=b", "=", 0, false, "a"},
      {"missing gives empty", "abc", "=", 1, false, ""},
      {"empty delimiter gives empty", "abc", "", 1, false, ""},
      {"delimiter first", "=abc", "=", 1, false, ""},
      {"last delimiter", "a=b=c", "=", -1, false, "a=b"},
      {"last within first length-1 bytes", "a=b==", "=", -2, false, "a=b"},
      {"negative past the text", "a=b", "=", -9, false, ""},
      {"case-insensitive", "keyVALUE", "value", 1, true, "key"},
      {"case-sensitive", "keyVALUE", "value", 1, false, ""},
      {"trail byte is no delimiter",
       "\x95\x5C"
       "ab\\c",
       "\\", 1, false,
       "\x95\x5C"
       "ab"},
      {"chinese delimiter", "名字：值", "：", 1, false, "名字"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textBefore(c.text, c.delimiter, c.start, c.caseInsensitive), c.expected) << c.name;
  }
}

// One cut between two delimiters; the word #引号 inside either of them stands for a double quote.
struct BetweenCase {
  const char* name;
  std::string text;
  std::string opening;
  std::string closing;
  // Applies to the opening delimiter. In "[1][2]" a start of 2 passes over the first bracket, and
  // the next one is at 4, giving "2".
  int64_t start;
  bool caseInsensitive;
  std::string expected;
};

TEST(TextBetweenTest, Cases) {
  const BetweenCase cases[] = {
      {"plain", "<a>x</a>", "<a>", "</a>", 1, false, "x"},
      {"empty between", "<a></a>", "<a>", "</a>", 1, false, ""},
      {"from start", "[1][2]", "[", "]", 2, false, "2"},
      {"no opening", "x</a>", "<a>", "</a>", 1, false, ""},
      {"no closing", "<a>x", "<a>", "</a>", 1, false, ""},
      {"closing only before opening", "]x[", "[", "]", 1, false, ""},
      {"closing searched after opening", "ab", "a", "a", 1, false, ""},
      {"same delimiter twice", "|x|", "|", "|", 1, false, "x"},
      {"quote marker", R"({"id":"42"})", "\"id\":#引号", "#引号", 1, false, "42"},
      {"quote marker alone", R"(say "hi" now)", "#引号", "#引号", 1, false, "hi"},
      {"case-insensitive", "<A>x</A>", "<a>", "</a>", 1, true, "x"},
      {"trail bytes are no delimiters", "[\x81\x5D]", "[", "]", 1, false, "\x81\x5D"},
      {"chinese", "【标题】正文", "【", "】", 1, false, "标题"},
  };
  for (const auto& c : cases) {
    // The closing delimiter is looked for after the opening one ends, so "ab" with "a" for both
    // finds no second "a".
    EXPECT_EQ(textBetween(c.text, c.opening, c.closing, c.start, c.caseInsensitive), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace vantor::services
