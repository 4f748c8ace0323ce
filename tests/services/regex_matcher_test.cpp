/*
 * Pattern runs, match queries and replacements are checked on one matcher type that has a
 * different engine on each platform. A test first calls executeRegex, which stores the results
 * that the count, text, group and replace calls then read. Match and group indexes start at 1,
 * while reported offsets are byte positions from 0, with a Chinese character taking two bytes.
 * Where the engines differ, a test either relaxes the comparison through a constant or skips
 * itself on Windows.
 */
#include "services/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vantor::services {
namespace {

// The system's engine lets "." take a CR, which the redirect lookup relies on
// (the location ends at the LF, its CR inside). Wine's engine, which runs the
// Windows build's tests, stops "." before a CR as JavaScript does; there the
// tests pin only what both share: the text up to that CR.
#ifdef _WIN32
constexpr bool kDotMayStopBeforeCr = true;
#else
constexpr bool kDotMayStopBeforeCr = false;
#endif

// Compares a text that a dot may have ended early. Where the constant is true, a result lacking
// exactly the final CR passes as well: "a" is accepted for "a\r", but "a" for "ab\r" is not.
void expectSameText(const std::string& actual, const std::string& expected) {
  // The empty check must come before back(), which is undefined on an empty string.
  if (kDotMayStopBeforeCr && !expected.empty() && expected.back() == '\r' &&
      actual + "\r" == expected) {
    return;
  }
  EXPECT_EQ(actual, expected);
}

// One match as the matcher should report it; offset counts bytes from 0, and a group that took no
// part is listed as an empty string so that later groups keep their index.
struct ExpectedMatch {
  std::string text;
  size_t offset;
  std::vector<std::string> groups;
};

// One run and its outcome. The three flags are passed to executeRegex in this order, and an empty
// matches list means that the run succeeds but finds nothing.
struct MatchCase {
  const char* what;
  std::string pattern;
  std::string subject;
  bool caseSensitive;
  bool multiline;
  bool global;
  std::vector<ExpectedMatch> matches;
};

// Every case holds in both builds: against PCRE2 natively and against the
// system's "VBScript.RegExp" object in the Windows build.
TEST(RegexMatcherTest, MatchTable) {
  // Offsets are worked out by hand: the status line "HTTP/1.1 302 Found" has 18 bytes and its CR
  // LF two more, so the header match starts at 20. In "中中aa" the final "a" follows two double-byte
  // characters and one letter, hence 5.
  const MatchCase cases[] = {
      {"location header, case ignored by default",
       "Location:\\s*(.+)",
       "HTTP/1.1 302 Found\r\nlocation: http://a.b/c?d=1&e=2\r\nServer: x\r\n",
       false,
       true,
       true,
       {{"location: http://a.b/c?d=1&e=2\r", 20, {"http://a.b/c?d=1&e=2\r"}}}},
      {"case kept when asked", "ABC", "xabc", true, true, true, {}},
      {"case ignored", "ABC", "xabc", false, true, true, {{"abc", 1, {}}}},
      {"byte offset after a GBK character", "c", "ab中c", false, true, true, {{"c", 4, {}}}},
      {"offset of the occurrence that matched", "a$", "中中aa", false, false, true, {{"a", 5, {}}}},
      {"offsets of every global match",
       "a",
       "中a中a",
       false,
       true,
       true,
       {{"a", 2, {}}, {"a", 5, {}}}},
      {"one match without global", "a", "中a中a", false, true, false, {{"a", 2, {}}}},
      {"a second byte is no letter", "A", "癆", true, true, true, {}},
      {"a second byte is no letter, case ignored", "a", "癆癮", false, true, true, {}},
      {"GBK pattern and group",
       "记录(\\d+)",
       "请记录123",
       false,
       true,
       true,
       {{"记录123", 2, {"123"}}}},
      {"dot stops at LF", "a.b", "a\nb", false, true, true, {}},
      {"\\s takes CR LF tab", "a\\s+b", "a\r\n\tb", false, true, true, {{"a\r\n\tb", 0, {}}}},
      {"^ at a line start with multiline", "^b", "a\nb", false, true, true, {{"b", 2, {}}}},
      {"^ only at the start without multiline", "^b", "a\nb", false, false, true, {}},
      {"$ before LF with multiline", "a$", "a\nb", false, true, true, {{"a", 0, {}}}},
      {"group that took no part", "(x)|(b)", "b", false, true, true, {{"b", 0, {"", "b"}}}},
      {"two groups",
       "(\\d)-(\\d)",
       "1-2 3-4",
       false,
       true,
       true,
       {{"1-2", 0, {"1", "2"}}, {"3-4", 4, {"3", "4"}}}},
      {"blank lines", "\\n\\s*\\r", "a\r\n  \r\nb", false, true, true, {{"\n  \r", 2, {}}}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegexMatcher matcher;
    // A pattern that finds nothing still returns true; false is kept for patterns that do not
    // compile.
    ASSERT_TRUE(matcher.executeRegex(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global));
    // This has to be fatal, because the loop below asks for as many matches as the table lists.
    ASSERT_EQ(matcher.getMatchCount(), static_cast<int>(c.matches.size()));
    for (size_t i = 0; i < c.matches.size(); ++i) {
      const ExpectedMatch& expected = c.matches[i];
      const int index = static_cast<int>(i) + 1;
      // A value that no row expects, so an offset left unwritten shows up as a failure.
      size_t offset = 99;
      expectSameText(matcher.getMatchText(index, &offset), expected.text);
      EXPECT_EQ(offset, expected.offset);
      EXPECT_EQ(matcher.getSubMatchCount(), static_cast<int>(expected.groups.size()));
      for (size_t j = 0; j < expected.groups.size(); ++j) {
        expectSameText(matcher.getSubMatchText(index, static_cast<int>(j) + 1), expected.groups[j]);
      }
    }
    // One past the last match gives an empty text instead of failing.
    EXPECT_EQ(matcher.getMatchText(static_cast<int>(c.matches.size()) + 1), "");
    if (c.matches.empty()) {
      EXPECT_EQ(matcher.getSubMatchCount(), 0);
    }
  }
}

// One substitution; the run that feeds it ignores case and uses multiline, so only global varies
// between rows.
struct ReplaceCase {
  const char* what;
  std::string pattern;
  std::string subject;
  bool global;
  std::string replacement;
  std::string expected;
};

TEST(RegexMatcherTest, ReplaceTable) {
  // In the replacement, $1 is the first group, $& the whole match and $$ a plain dollar sign. For
  // "a12b3" the matches 12 and 3 become "[12|12|$]" and "[3|3|$]", with the text between them
  // copied unchanged.
  const ReplaceCase cases[] = {
      {"blank line between", "\\n\\s*\\r", "a\r\n\r\nb", true, "", "a\r\nb"},
      {"blank line of blanks", "\\n\\s*\\r", "a\r\n  \r\nb", true, "", "a\r\nb"},
      {"groups, whole match and dollar", "(\\d+)", "a12b3", true, "[$1|$&|$$]",
       "a[12|12|$]b[3|3|$]"},
      {"first only without global", "\\d", "a1b2", false, "#", "a#b2"},
      {"GBK text around", "记录", "请记录吧记录", true, "登记", "请登记吧登记"},
      {"a group that took no part is empty", "(x)?b", "ab", true, "[$1]", "a[]"},
      {"no match leaves the subject", "z", "中文", true, "y", "中文"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.executeRegex(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(matcher.replaceMatches(c.replacement), c.expected);
    EXPECT_EQ(matcher.replaceMatches(c.replacement), c.expected) << "replacing changes no state";
  }
}

TEST(RegexMatcherTest, InvalidPatternLeavesNothing) {
  RegexMatcher matcher;
  // A successful run comes first so that the checks below prove its results were discarded, not
  // just never made.
  ASSERT_TRUE(matcher.executeRegex("a", "a"));
  EXPECT_FALSE(matcher.executeRegex("(", "(abc"));
  EXPECT_EQ(matcher.getMatchCount(), 0);
  EXPECT_EQ(matcher.getMatchText(1), "");
  EXPECT_EQ(matcher.getSubMatchText(1, 1), "");
  EXPECT_EQ(matcher.getSubMatchCount(), 0);
  EXPECT_EQ(matcher.replaceMatches("x"), "");
  // The rejected pattern is still stored, although its matches and subject are not available.
  EXPECT_EQ(matcher.getPattern(), "(");
}

TEST(RegexMatcherTest, BeforeTheFirstRun) {
  RegexMatcher matcher;
  matcher.initRegex();
  EXPECT_EQ(matcher.getPattern(), "");
  EXPECT_EQ(matcher.replaceMatches("x"), "");
  EXPECT_EQ(matcher.getMatchCount(), 0);
  size_t offset = 99;
  EXPECT_EQ(matcher.getMatchText(1, &offset), "");
  // The offset is written even when there is no match, so a caller never reads its old value.
  EXPECT_EQ(offset, 0u);
}

TEST(RegexMatcherTest, QuoteMarkWord) {
  RegexMatcher matcher;
  // The last argument turns on the quote word: each #引号 in the pattern becomes a double quote
  // before matching, as the stored pattern shows.
  ASSERT_TRUE(
      matcher.executeRegex("\"id\":#引号(\\w+)#引号", "{\"id\":\"abc\"}", false, true, true, true));
  EXPECT_EQ(matcher.getPattern(), "\"id\":\"(\\w+)\"");
  EXPECT_EQ(matcher.getSubMatchText(1, 1), "abc");
  // With the flag off the word is ordinary text. It starts after the five bytes of `say "`, which
  // gives offset 5.
  ASSERT_TRUE(matcher.executeRegex("#引号", "say \"#引号\"", false, true, true, false));
  size_t offset = 0;
  EXPECT_EQ(matcher.getMatchText(1, &offset), "#引号");
  EXPECT_EQ(offset, 5u);
}

TEST(RegexMatcherTest, IndexesOutOfRange) {
  RegexMatcher matcher;
  // One match with two groups, so match 0 and 2 and group 0 and 3 are the nearest indexes outside
  // the range.
  ASSERT_TRUE(matcher.executeRegex("(a)(b)", "ab", false, true, false));
  size_t offset = 99;
  EXPECT_EQ(matcher.getMatchText(0, &offset), "");
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(matcher.getMatchText(2), "");
  EXPECT_EQ(matcher.getSubMatchText(1, 0), "");
  EXPECT_EQ(matcher.getSubMatchText(1, 3), "");
  EXPECT_EQ(matcher.getSubMatchText(2, 1), "");
  EXPECT_EQ(matcher.getSubMatchText(1, 2, &offset), "b");
  EXPECT_EQ(offset, 1u);
}

TEST(RegexMatcherTest, DotTakesCarriageReturn) {
  RegexMatcher matcher;
  // The count is checked only where the dot is known to take a CR; the run itself must succeed
  // everywhere.
  ASSERT_TRUE(matcher.executeRegex("a.b", "a\rb"));
  if (!kDotMayStopBeforeCr) {
    EXPECT_EQ(matcher.getMatchCount(), 1);
  }
  // The dot stops at the LF in both engines, so the longest match is "a\r".
  ASSERT_TRUE(matcher.executeRegex("a.*", "a\r\nb"));
  ASSERT_EQ(matcher.getMatchCount(), 1);
  expectSameText(matcher.getMatchText(1), "a\r");
}

TEST(RegexMatcherTest, EmptyMatchOffsets) {
  RegexMatcher matcher;
  size_t offset = 99;
  // Global is off because a repeated run of empty matches does not end in one of the engines.
  ASSERT_TRUE(matcher.executeRegex("x*", "中b", false, true, false));
  ASSERT_EQ(matcher.getMatchCount(), 1);
  EXPECT_EQ(matcher.getMatchText(1, &offset), "");
  EXPECT_EQ(offset, 0u);
  // Without multiline, $ holds only at the very end: two bytes for the character plus one for "b"
  // give 3.
  ASSERT_TRUE(matcher.executeRegex("x*$", "中b", false, false, false));
  ASSERT_EQ(matcher.getMatchCount(), 1);
  EXPECT_EQ(matcher.getMatchText(1, &offset), "");
  EXPECT_EQ(offset, 3u);
}

// A global run goes on one character after an empty match. Wine's engine does
// not finish such a run, so this pins the native engine only.
TEST(RegexMatcherTest, PcreBackendGlobalEmptyMatches) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine's VBScript.RegExp does not end a global run of empty matches";
#endif
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.executeRegex("x*", "中b"));
  // The empty matches lie before the character, between it and "b", and at the end: byte offsets
  // 0, 2 and 3. No match falls at 1, inside the character.
  ASSERT_EQ(matcher.getMatchCount(), 3);
  size_t offset = 99;
  EXPECT_EQ(matcher.getMatchText(2, &offset), "");
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(matcher.getMatchText(3, &offset), "");
  EXPECT_EQ(offset, 3u);
  EXPECT_EQ(matcher.replaceMatches("-"), "-中-b-");
}

// PCRE2 reports where each group matched; the VBScript object gives only the
// group's text (see regex_engine.h).
TEST(RegexMatcherTest, PcreBackendExactGroupOffsets) {
#ifdef _WIN32
  GTEST_SKIP() << "VBScript.RegExp reports no group positions";
#endif
  RegexMatcher matcher;
  // The group holds the second character. Searching for its text from the start of the match would
  // find offset 0, so 2 proves that the engine's own position is used.
  ASSERT_TRUE(matcher.executeRegex("中(中)", "中中中"));
  size_t offset = 99;
  EXPECT_EQ(matcher.getSubMatchText(1, 1, &offset), "中");
  EXPECT_EQ(offset, 2u);
}

TEST(RegexMatcherTest, EachRunReplacesTheLast) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.executeRegex("(\\d)", "1 2 3"));
  EXPECT_EQ(matcher.getMatchCount(), 3);
  // A run without matches also replaces the subject, which is why the replacement afterwards
  // returns "abc" and not the digits.
  ASSERT_TRUE(matcher.executeRegex("z", "abc"));
  EXPECT_EQ(matcher.getMatchCount(), 0);
  EXPECT_EQ(matcher.getSubMatchCount(), 0);
  EXPECT_EQ(matcher.replaceMatches("y"), "abc");
}

// Matchers made, used and destroyed on their own threads, as pool workers do.
TEST(RegexMatcherTest, MatchersOnSeveralThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock. A remaining -1 would mean that a thread stored nothing.
  std::vector<int> counts(4, -1);
  for (size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      for (int round = 0; round < 3; ++round) {
        RegexMatcher matcher;
        // Thread t searches t + 1 sevens, so each thread has a different count and a mix-up
        // between matchers would show.
        matcher.executeRegex("\\d", std::string(t + 1, '7'));
        counts[t] = matcher.getMatchCount();
      }
    });
  }
  // Joining makes the stored counts visible here and must come before they are read.
  for (auto& thread : threads) {
    thread.join();
  }
  for (size_t t = 0; t < counts.size(); ++t) {
    EXPECT_EQ(counts[t], static_cast<int>(t + 1));
  }
}

}  // namespace
}  // namespace vantor::services
