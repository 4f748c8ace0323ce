/*
 * Replacement is checked for a single pair and for a list of pairs. The table covers the options
 * and double-byte characters, and the pair tests show that each pair works on the result of the
 * one before, so their order matters. Empty search texts change nothing in either function.
 */
#include "services/text_replace.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

struct ReplaceCase {
  const char* name;
  std::string text;
  std::string find;
  std::string replacement;
  // Empty braces take the defaults: no limit on the count, start at the first byte, letter case
  // ignored.
  ReplaceOptions options;
  std::string expected;
};

// Start counts bytes from 1, and the part before it is kept: ten dashes with start 5 keep four and
// change six. Matches are taken from the left without overlap, so "aaa" with "aa" to "b" gives
// "ba".
TEST(ReplaceTextTest, Cases) {
  const ReplaceCase cases[] = {
      {"every match", "a-b-c", "-", "+", {}, "a+b+c"},
      {"count", "a-b-c-d", "-", "+", {.count = 2}, "a+b+c-d"},
      {"count zero changes nothing", "a-b", "-", "+", {.count = 0}, "a-b"},
      {"negative count changes nothing", "a-b", "-", "+", {.count = -1}, "a-b"},
      {"start keeps the bytes before it", "----------", "-", "+", {.start = 5}, "----++++++"},
      {"start zero counts as one", "a-b", "-", "+", {.start = 0}, "a+b"},
      {"start past end", "a-b", "-", "+", {.start = 9}, "a-b"},
      {"empty find changes nothing", "abc", "", "x", {}, "abc"},
      {"inserted text not rescanned", "aa", "a", "aa", {}, "aaaa"},
      {"non-overlapping", "aaa", "aa", "b", {}, "ba"},
      {"deletion", "a b c", " ", "", {}, "abc"},
      {"not case-sensitive by default", "Ab ab AB", "ab", "x", {}, "x x x"},
      {"case-sensitive", "Ab ab AB", "ab", "x", {.caseSensitive = true}, "Ab x AB"},
      {"trail byte untouched",
       "\x81\x41"
       "A",
       "A",
       "b",
       {},
       "\x81\x41"
       "b"},
      {"trail backslash untouched", "\x95\x5C\\", "\\", "/", {}, "\x95\x5C/"},
      {"half a character untouched", "a\xC4\xE3", "a\xC4", "X", {}, "a\xC4\xE3"},
      {"whole character after a half one",
       "a\xC4\xE3"
       "a\xC4",
       "a\xC4",
       "X",
       {},
       "a\xC4\xE3X"},
      {"chinese", "记录记录", "记录", "好", {.count = 1}, "好记录"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replaceText(c.text, c.find, c.replacement, c.options), c.expected) << c.name;
  }
}

TEST(ReplacePairsTest, AppliesPairsInOrderToThePreviousResult) {
  // The first pair turns "abc" into "bbc" and the second turns that into "ccc". In the reverse
  // order "abc" becomes "acc" and then "bcc".
  EXPECT_EQ(replacePairs("abc", {{"a", "b"}, {"b", "c"}}), "ccc");
  EXPECT_EQ(replacePairs("abc", {{"b", "c"}, {"a", "b"}}), "bcc");
  EXPECT_EQ(replacePairs("a", {{"", "x"}, {"a", "y"}, {"", "z"}}), "y");
  EXPECT_EQ(replacePairs("x&amp;y&lt;", {{"&amp;", "&"}, {"&lt;", "<"}}), "x&y<");
}

TEST(ReplacePairsTest, OptionsHoldForEveryPair) {
  EXPECT_EQ(replacePairs("aAbB", {{"a", "1"}, {"b", "2"}}, {.caseSensitive = true}), "1A2B");
  EXPECT_EQ(replacePairs("aAbB", {{"a", "1"}, {"b", "2"}}), "1122");
  // Count and start apply afresh to each pair: "aaaa" becomes "aaba", and then the "b" at position
  // 3 becomes "c".
  EXPECT_EQ(replacePairs("aaaa", {{"a", "b"}, {"b", "c"}}, {.count = 1, .start = 3}), "aaca");
}

}  // namespace
}  // namespace vantor::services
