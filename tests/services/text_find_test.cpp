/*
 * Forward and backward searches are checked for one-based byte positions, with -1 for nothing
 * found. The shared constants hold double-byte characters whose second byte looks like an ASCII
 * letter or backslash, which a plain byte search would wrongly match. One row type serves both
 * tests, although its start field has a different meaning in each.
 */
#include "services/text_find.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::services {
namespace {

// Two-byte GBK characters whose second byte is an ASCII character.
const std::string kTrailA = "\x81\x41";          // second byte 'A'
// Differs from the constant above just by letter case in the second byte, so folding that byte
// would make two distinct characters equal.
const std::string kTrailLowerA = "\x81\x61";     // second byte 'a'
const std::string kTrailBackslash = "\x95\x5C";  // second byte '\'

struct FindCase {
  const char* name;
  std::string text;
  std::string sought;
  // The forward test passes this as the first position to consider, the backward test as the
  // number of leading bytes that a match must fit into.
  int64_t start;
  bool caseInsensitive;
  int64_t expected;
};

// A start that falls on a second byte moves on to the next character: in the two-byte character
// followed by "xA", start 2 skips that byte, passes "x" at 3 and finds "A" at 4.
TEST(TextFindTest, FindsOnCharacterStartsOnly) {
  const FindCase cases[] = {
      {"plain", "abcabc", "bc", 1, false, 2},
      {"from start", "abcabc", "bc", 3, false, 5},
      {"start on match", "abcabc", "bc", 5, false, 5},
      {"zero start counts as one", "abc", "a", 0, false, 1},
      {"negative start counts as one", "abc", "a", -7, false, 1},
      {"start past end", "abc", "c", 4, false, -1},
      {"not found", "abc", "x", 1, false, -1},
      {"empty sought", "abc", "", 1, false, -1},
      {"sought longer than text", "ab", "abc", 1, false, -1},
      {"empty text", "", "a", 1, false, -1},
      {"chinese", "记录中文", "中", 1, false, 5},
      {"trail A skipped", kTrailA + "A", "A", 1, false, 3},
      {"trail A only", kTrailA, "A", 1, false, -1},
      {"trail backslash skipped", kTrailBackslash + "\\", "\\", 1, false, 3},
      {"start on a trail byte", kTrailA + "xA", "A", 2, false, 4},
      {"trail folded never", kTrailLowerA + "A", "a", 1, true, 3},
      {"two-byte character exact", kTrailLowerA, kTrailA, 1, true, -1},
      {"two-byte character found", "x" + kTrailA, kTrailA, 1, true, 2},
      {"ascii folded", "xAbC", "abc", 1, true, 2},
      {"case-sensitive", "xAbC", "abc", 1, false, -1},
      {"lone lead byte at end", "ab\xD6", "\xD6", 1, false, 3},
      {"match never ends inside a character", "\xC4\xE3", "\xC4", 1, false, -1},
      {"half a character skipped, whole one found",
       "a\xC4\xE3"
       "a\xC4",
       "a\xC4", 1, true, 4},
      {"mixed", "中" + kTrailA + "bA", "ba", 1, true, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findText(c.text, c.sought, c.start, c.caseInsensitive), c.expected) << c.name;
  }
}

// With "abab" and a limit of 3, the later "ab" would need bytes 3 and 4, so the one at 1 is
// returned. A limit beyond the end acts as the whole text.
TEST(TextFindTest, FindsLastWithinALimit) {
  const FindCase cases[] = {
      {"whole text", "abab", "ab", 4, false, 3},
      {"match must lie wholly within", "abab", "ab", 3, false, 1},
      {"limit past end", "abab", "ab", 99, false, 3},
      {"limit too small", "abab", "ab", 1, false, -1},
      {"last match never ends inside a character", "a\xC4\xE3", "a\xC4", 3, false, -1},
      {"negative limit", "abab", "ab", -1, false, -1},
      {"trail byte skipped", "A" + kTrailA, "A", 3, false, 1},
      {"case-insensitive", "aBAb", "ab", 4, true, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findLastText(c.text, c.sought, c.start, c.caseInsensitive), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vantor::services
