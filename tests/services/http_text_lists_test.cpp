/*
 * Byte-string helpers for trimming, splitting, searching and de-duplicating are run against fixed
 * inputs, with two-byte characters counted as one unit. Most tests walk a table whose rows pair an
 * input with its exact result, and stream the input into the assertion so that a failure names its
 * row. The de-duplication rows combine both ways of cutting a text that the split tests cover
 * separately.
 */
#include "services/http_text_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::services {
namespace {

using Pieces = std::vector<std::string>;

TEST(HttpTextListsTest, TrimBlanksTakesAsciiAndFullWidthSpacesOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"  a b  ", "a b"},
      {"\xA1\xA1 a\xA1\xA1", "a"},
      {"\ta\t", "\ta\t"},
      {"\r\na\r\n", "\r\na\r\n"},
      // 0xA1 0xA1 as the trail of one character and the lead of the next is no blank.
      {"x\xB0\xA1\xA1\xA1", "x\xB0\xA1"},
      {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimBlanks(c.text), c.trimmed) << c.text;
  }
}

TEST(HttpTextListsTest, SplitKeepsInnerAndLeadingEmptyPiecesOnly) {
  struct Case {
    std::string text;
    Pieces pieces;
  } cases[] = {
      {"", {}},       {"a", {"a"}},       {"a; b", {"a", "b"}},
      {"a; ", {"a"}}, {"; a", {"", "a"}}, {"a; ; b", {"a", "", "b"}},
      {"; ", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitAtDelimiter(c.text, "; "), c.pieces) << c.text;
  }
}

TEST(HttpTextListsTest, SplitCharacters) {
  // The old entry must be gone afterwards: the call replaces the vector's content instead of
  // appending.
  Pieces pieces = {"left over"};
  // CR LF counts as one piece, while a lone CR and an unpaired 0xFF are pieces of their own, which
  // makes six.
  EXPECT_EQ(splitCharacters("a\xB0\xA1\r\nb\r\xFF", pieces), 6);
  EXPECT_EQ(pieces, (Pieces{"a", "\xB0\xA1", "\r\n", "b", "\r", "\xFF"}));
  EXPECT_EQ(splitCharacters("", pieces), 0);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(splitCharacters("\n\r", pieces), 2);
}

TEST(HttpTextListsTest, FindTextInArray) {
  Pieces list = {"a", "B", "", "a"};
  // Positions count from 1 and the first of two equal items wins; -1 means absent.
  EXPECT_EQ(findTextInArray(list, "a"), 1);
  EXPECT_EQ(findTextInArray(list, ""), 3);
  EXPECT_EQ(findTextInArray(list, "b"), -1);
  EXPECT_EQ(findTextInArray({}, "a"), -1);
}

TEST(HttpTextListsTest, RemoveDuplicateItems) {
  struct Case {
    std::string text;
    std::string delimiter;
    bool byDelimiter;
    std::string result;
  } cases[] = {
      {"x; y; x", "; ", true, "x; y"},      {"x; ; y; ; x", "; ", true, "x; ; y"},
      {"a=1; b=2", "; ", true, "a=1; b=2"}, {"", "; ", true, ""},
      {"abcab", ",", false, "a,b,c"},       {"\xB0\xA1\xB0\xA1x", "", false, "\xB0\xA1x"},
  };
  for (const Case& c : cases) {
    // With byDelimiter false the text is cut into characters and the delimiter only joins the
    // survivors: "abcab" gives "a,b,c".
    EXPECT_EQ(removeDuplicateItems(c.text, c.delimiter, c.byDelimiter), c.result) << c.text;
  }
}

}  // namespace
}  // namespace vantor::services
