/*
 * Each row counts a text inside another and pins overlap, letter case, empty arguments and
 * double-byte characters.
 */
#include "services/text_count.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

// One call and its count; empty text or an empty sought text gives 0.
struct CountCase {
  const char* name;
  std::string text;
  std::string sought;
  bool caseSensitive;
  int64_t expected;
};

TEST(CountOccurrencesTest, Cases) {
  const CountCase cases[] = {
      {"non-overlapping", "aaaa", "aa", false, 2},
      {"odd length", "aaaaa", "aa", false, 2},
      {"case folded by default", "xabx", "AB", false, 1},
      {"case-sensitive", "xabx", "AB", true, 0},
      {"empty text", "", "a", false, 0},
      {"empty sought", "abc", "", false, 0},
      {"trail bytes are not counted",
       "\x81\x41"
       "A\x81\x41",
       "A", false, 1},
      {"chinese", "记录记录中记录", "记录", false, 3},
  };
  // A counted match is stepped over as a whole: "aaaaa" holds "aa" at bytes 1 and 3, and the last
  // "a" is left over.
  for (const auto& c : cases) {
    EXPECT_EQ(countOccurrences(c.text, c.sought, c.caseSensitive), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vantor::services
