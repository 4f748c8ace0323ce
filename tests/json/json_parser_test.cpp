/*
 * Runs texts through parseJsonText and checks the result code, the reported error position and the
 * tree that is left, which is written back as compact JSON for the comparison. Tables of cases go
 * through checkCases, which gives each case a fresh root. Other tests look at node values, node
 * types or list capacities, because written text alone can't show them. Several accepted forms lie
 * outside standard JSON, so the tables pin down what this parser does and not what the standard
 * says.
 */
#include "json/json_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_node.h"
#include "json/json_path.h"
#include "json/json_text.h"
#include "json/json_writer.h"
#include "json_test_tree.h"

namespace vantor::json {
namespace {

// One text with its full outcome. The tree is compared after failures too, so each failing row
// also states what is left in the target.
struct ParseCase {
  std::u16string_view input;
  JsonParseResult result;
  // Stays 0 for success and also for failures that report no place, so 0 alone doesn't mean
  // success.
  int32_t errorPosition;
  std::u16string_view tree;  // the target written compactly afterwards
};

// Options apply to the whole table, so rows that need another flag belong in a separate call.
// EXPECT is used so that one bad row doesn't hide the rows after it.
void checkCases(const ParseCase* cases, size_t count, uint32_t options) {
  for (size_t i = 0; i < count; ++i) {
    const ParseCase& c = cases[i];
    OwnedTree tree;
    // A start value that no row expects: if the parser didn't write the position, even on success,
    // the comparison with 0 would fail.
    int32_t position = -99;
    const JsonParseResult result = parseJsonText(tree.root, c.input, options, &position, false);
    // Cuts each UTF-16 unit to one char. That is good enough for a failure message and is not used
    // in a comparison.
    const std::string label(c.input.begin(), c.input.end());
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(position, c.errorPosition) << label;
    EXPECT_EQ(compactText(tree.root), c.tree) << label;
  }
}

TEST(JsonParserTest, StructureAndLeniency) {
  using R = JsonParseResult;
  // Extra commas between array items vanish, while a comma before the first member is an error. An
  // unclosed text reports its length plus one: {'a':1 has 6 units and gives 7. An open quote
  // reports the index of that quote. An escaped single quote doesn't end the string, but its
  // backslash stays in the value and the writer doubles it. A second top-level array continues the
  // first, so [1][2] gives [1,2], whereas an object after an array replaces it.
  const ParseCase cases[] = {
      {u"{}", R::kOk, 0, u"{}"},
      {u"[]", R::kOk, 0, u"[]"},
      {u"   ", R::kOk, 0, u"null"},
      {u"{\"a\":1,\"b\":[true,null,\"x\"]}", R::kOk, 0, u"{\"a\":1,\"b\":[true,null,\"x\"]}"},
      {u" { 'a' : 'x' , b : 2 } ", R::kOk, 0, u"{\"a\":\"x\",\"b\":2}"},
      {u"[1,2,]", R::kOk, 0, u"[1,2]"},
      {u"[,1,2]", R::kOk, 0, u"[1,2]"},
      {u"[1,,2]", R::kOk, 0, u"[1,2]"},
      {u"{'a':1,}", R::kOk, 0, u"{\"a\":1}"},
      {u"{,'a':1}", R::kBadValue, 0, u"null"},
      {u"[[1],[2]]", R::kOk, 0, u"[[1],[2]]"},
      {u"[[1] [2]]", R::kBadKey, 5, u"null"},
      {u"[1 2]", R::kOk, 0, u"[1 ]"},
      {u"['it\\'s']", R::kOk, 0, u"[\"it\\\\'s\"]"},
      {u"{a:1}", R::kOk, 0, u"{\"a\":1}"},
      {u"{'a' 'b':1}", R::kBadKey, 6, u"null"},
      {u"{'a'}", R::kBadValue, 0, u"null"},
      {u"{'a':}", R::kBadValue, 5, u"null"},
      {u"{:1}", R::kBadKey, 1, u"null"},
      {u"{'':1}", R::kOk, 0, u"{\"\":1}"},
      {u"{'':{}}", R::kOk, 0, u"{\"\":{}}"},
      {u"{'':[1]}", R::kOk, 0, u"{\"\":[1]}"},
      {u"{'a':1,'b':2,'a':3}", R::kOk, 0, u"{\"a\":3,\"b\":2}"},
      {u"{'a':{'b':[{'c':1}]},'d':[]}", R::kOk, 0, u"{\"a\":{\"b\":[{\"c\":1}]},\"d\":[]}"},
      {u"['abc", R::kOpenQuote, 1, u"null"},
      {u"['\\u12']", R::kOpenQuote, 1, u"null"},  // the escape passes over the quote
      {u"{'a':1", R::kUnclosed, 7, u"null"},
      {u"[[]", R::kUnclosed, 4, u"null"},
      {u"{'a'{}}", R::kBadKey, 4, u"null"},
      {u"{'a':1{}}", R::kBadValue, 5, u"null"},
      {u"{}{'b':1}", R::kOk, 0, u"{\"b\":1}"},
      {u"[1][2]", R::kOk, 0, u"[1,2]"},
      {u"[1]{'a':2}", R::kOk, 0, u"{\"a\":2}"},
      {u"{'a':'x{'}", R::kOk, 0, u"{\"a\":\"x{\"}"},
      {u"{'a\\'b':1}", R::kOk, 0, u"{\"a\\\\'b\":1}"},
      {u"{'a':\"it's\"}", R::kOk, 0, u"{\"a\":\"it's\"}"},
  };
  checkCases(cases, std::size(cases), kJsonDecodeUnicode);
}

// The writer emits a number's source text and not its value, so 1.50 keeps its zero and +5 its
// sign. Literal words are case-sensitive: True and NULL fail.
TEST(JsonParserTest, NumbersKeepTheirText) {
  using R = JsonParseResult;
  const ParseCase cases[] = {
      {u"[1.50, 1e5, +5]", R::kOk, 0, u"[1.50,1e5,+5]"},
      {u"[-]", R::kOk, 0, u"[-]"},
      {u"[1e5e]", R::kBadValue, 1, u"null"},
      {u"[True]", R::kBadValue, 1, u"null"},
      {u"[NULL]", R::kBadValue, 1, u"null"},
      {u"[1-2]", R::kOk, 0, u"[1-2]"},
      {u"[99999999999999999999]", R::kOk, 0, u"[99999999999999999999]"},
  };
  checkCases(cases, std::size(cases), kJsonDecodeUnicode);

  // Checks the values behind the kept texts. A lone minus reads as 0, and 1-2 becomes the double
  // 1.0 because conversion stops at the second sign. Twenty nines exceed the 64-bit range and
  // saturate to INT64_MAX or INT64_MIN. The null position argument shows that a caller may decline
  // the error position.
  OwnedTree tree;
  ASSERT_EQ(
      parseJsonText(tree.root, u"[1.50,1e5,+5,-,1-2,99999999999999999999,-99999999999999999999]",
                    kJsonDecodeUnicode, nullptr, false),
      JsonParseResult::kOk);
  EXPECT_EQ(nodeType(childAt(tree.root, 0)), JsonType::kDouble);
  EXPECT_EQ(childAt(tree.root, 0)->value.number, 1.5);
  EXPECT_EQ(nodeType(childAt(tree.root, 1)), JsonType::kDouble);
  EXPECT_EQ(childAt(tree.root, 1)->value.number, 1e5);
  EXPECT_EQ(nodeType(childAt(tree.root, 2)), JsonType::kInteger);
  EXPECT_EQ(childAt(tree.root, 2)->value.integer, 5);
  EXPECT_EQ(childAt(tree.root, 3)->value.integer, 0);
  EXPECT_EQ(nodeType(childAt(tree.root, 4)), JsonType::kDouble);
  EXPECT_EQ(childAt(tree.root, 4)->value.number, 1.0);
  EXPECT_EQ(childAt(tree.root, 5)->value.integer, INT64_MAX);
  EXPECT_EQ(childAt(tree.root, 6)->value.integer, INT64_MIN);
}

TEST(JsonParserTest, TopLevelScalars) {
  using R = JsonParseResult;
  // A number keeps the spaces around it as part of its text, but a space before a quoted string
  // makes it fail. The empty text is refused before the target is touched, so the new root still
  // writes as {} where other failures leave null.
  const ParseCase cases[] = {
      {u"123", R::kOk, 0, u"123"},
      {u"  5 ", R::kOk, 0, u"  5 "},
      {u"'abc'", R::kOk, 0, u"\"abc\""},
      {u" 'abc'", R::kBadValue, 0, u"null"},
      {u"\xFEFF{}", R::kBadValue, 0, u"null"},
      {u"'a{b'", R::kOk, 0, u"\"a{b\""},
      {u"{} x", R::kBadValue, 0, u"null"},
      {u"", R::kBadInput, 0, u"{}"},
  };
  checkCases(cases, std::size(cases), kJsonDecodeUnicode);

  // With this flag, stray top-level text is no error, but it isn't stored either: 123 succeeds and
  // leaves null, and the words after a closed object are ignored.
  const ParseCase allowed[] = {
      {u"123", R::kOk, 0, u"null"},
      {u"{'a':1} trailing", R::kOk, 0, u"{\"a\":1}"},
  };
  checkCases(allowed, std::size(allowed), kJsonDecodeUnicode | kJsonAllowTopLevelScalar);
}

// The 1 is ended by the brace that also closes the inner object. The count of 2 shows that c then
// lands in the root and not in a.
TEST(JsonParserTest, ValueClosingAContainerGoesToThatContainer) {
  OwnedTree tree;
  ASSERT_EQ(parseJsonText(tree.root, u"{\"a\":{\"b\":1},\"c\":[2]}", 1, nullptr, false),
            JsonParseResult::kOk);
  EXPECT_EQ(compactText(tree.root), u"{\"a\":{\"b\":1},\"c\":[2]}");
  EXPECT_EQ(childCount(tree.root), 2);
}

TEST(JsonParserTest, EscapesAndNewlineRule) {
  const struct {
    std::u16string_view input;
    uint32_t options;
    bool crlf;
    std::u16string_view value;
  } cases[] = {
      {u"['\\u4E2D']", 1, false, u"\u4E2D"},
      {u"['\\u4E2D']", 0, false, u"\\u4E2D"},
      {u"['a\\u0000b']", 1, false, u"ab"},
      {u"['\\u12  ']", 1, false, u"\\u12  "},
      {u"['\\uZZZZ']", 1, false, u"\\uZZZZ"},
      {u"['x\\ny']", 1, false, u"x\ny"},
      {u"['x\\ny']", 1, true, u"x\r\ny"},
      {u"['x\\r\\ny']", 1, true, u"x\r\ny"},
      {u"['\\nx']", 1, true, u"\r\nx"},
      {u"['x\\u000Ay']", 1, true, u"x\ny"},
      {u"['\\\\n']", 1, true, u"\\n"},
      {u"['\\/\\b\\f\\t\\r\\\"']", 1, false, u"/\b\f\t\r\""},
  };
  for (const auto& c : cases) {
    OwnedTree tree;
    ASSERT_EQ(parseJsonText(tree.root, c.input, c.options, nullptr, c.crlf), JsonParseResult::kOk);
    EXPECT_EQ(jsonTextView(childAt(tree.root, 0)->value.text), c.value)
        << std::string(c.input.begin(), c.input.end());
  }
  // A key that starts with \n keeps a bare LF under the CR LF rule.
  OwnedTree tree;
  ASSERT_EQ(parseJsonText(tree.root, u"{'\\nk':'\\nv'}", 1, nullptr, true), JsonParseResult::kOk);
  const JsonNode* member = childAt(tree.root, 0);
  EXPECT_EQ(jsonTextView(member->key), u"\nk");
  // The value starts with the same escape in the same text and does get CR LF, so the exception
  // belongs to the key.
  EXPECT_EQ(jsonTextView(member->value.text), u"\r\nv");
}

// Decoding happens inside the caller's buffer. The 18 units shrink to 6, and units 6 to 17 must be
// zeroed so that no old text remains behind the result. A lone backslash at the end is kept.
TEST(JsonParserTest, UnescapeShiftsAndZeroes) {
  char16_t text[] = u"a\\tb\\u0041\\u0000c\\";
  const size_t length = std::char_traits<char16_t>::length(text);
  const size_t decoded = unescapeJsonText(text, length, true, false);
  EXPECT_EQ(std::u16string_view(text, decoded), u"a\tbAc\\");
  for (size_t i = decoded; i < length; ++i) {
    EXPECT_EQ(text[i], 0);
  }
}

// A single inner minus still passes as a double, but a second one, a second dot or a second e
// gives kNone. Spaces around a number are accepted.
TEST(JsonParserTest, ClassifiesLiterals) {
  const struct {
    std::u16string_view token;
    JsonType type;
  } cases[] = {
      {u"null", JsonType::kNull},  {u"true", JsonType::kBool},   {u"false", JsonType::kBool},
      {u"12", JsonType::kInteger}, {u"-12", JsonType::kInteger}, {u"+5", JsonType::kInteger},
      {u"-", JsonType::kInteger},  {u".", JsonType::kDouble},    {u"1.5", JsonType::kDouble},
      {u"1e5", JsonType::kDouble}, {u"1-2", JsonType::kDouble},  {u"1..2", JsonType::kNone},
      {u"1e5e", JsonType::kNone},  {u"1-2-3", JsonType::kNone},  {u"", JsonType::kNone},
      {u"nul", JsonType::kNone},   {u"0x10", JsonType::kNone},   {u" 7 ", JsonType::kInteger},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyJsonLiteral(c.token), c.type) << std::string(c.token.begin(), c.token.end());
  }
}

TEST(JsonParserTest, RejectsMissingTargetAndLeavesTargetOnBadInput) {
  EXPECT_EQ(parseJsonText(nullptr, u"{}", 1, nullptr, false), JsonParseResult::kBadInput);
  OwnedTree tree;
  ASSERT_EQ(parseJsonText(tree.root, u"{'keep':1}", 1, nullptr, false), JsonParseResult::kOk);
  int32_t position = -1;
  // The explicit length is needed: without it the view would end at the leading zero and test the
  // empty text instead.
  EXPECT_EQ(parseJsonText(tree.root, std::u16string_view(u"\0{}", 3), 1, &position, false),
            JsonParseResult::kBadInput);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(compactText(tree.root), u"{\"keep\":1}");
}

// The node b is reused and not replaced, so the pointer stays good for the second parse. A failed
// parse leaves null at the same place and doesn't disturb a or c.
TEST(JsonParserTest, ParsesIntoAMemberKeepingItsPlace) {
  OwnedTree tree;
  ASSERT_EQ(parseJsonText(tree.root, u"{'a':1,'b':2,'c':3}", 1, nullptr, false),
            JsonParseResult::kOk);
  JsonNode* b = findMember(tree.root, u"b");
  ASSERT_EQ(parseJsonText(b, u"[true]", 1, nullptr, false), JsonParseResult::kOk);
  EXPECT_EQ(compactText(tree.root), u"{\"a\":1,\"b\":[true],\"c\":3}");
  EXPECT_EQ(parseJsonText(b, u"[oops]", 1, nullptr, false), JsonParseResult::kBadValue);
  EXPECT_EQ(compactText(tree.root), u"{\"a\":1,\"b\":null,\"c\":3}");
}

// One recursive call per level could exhaust the stack at this depth. Parsing, writing, copying
// and freeing are all exercised, the last by freeNode and by the OwnedTree destructor.
TEST(JsonParserTest, DeepNestingNeedsNoMachineStack) {
  constexpr int kDepth = 100000;
  std::u16string text(kDepth, u'[');
  text += u"1";
  text.append(kDepth, u']');
  OwnedTree tree;
  ASSERT_EQ(parseJsonText(tree.root, text, 1, nullptr, false), JsonParseResult::kOk);
  JsonTextBuilder builder;
  ASSERT_TRUE(writeJsonText(tree.root, builder, false, true));
  EXPECT_EQ(builder.text(), text);
  JsonNode* copy = deepCopyNode(tree.root);
  ASSERT_NE(copy, nullptr);
  JsonTextBuilder copied;
  ASSERT_TRUE(writeJsonText(copy, copied, false, true));
  EXPECT_EQ(copied.text(), text);
  freeNode(copy);
}

// Closed containers give back the room their lists grew into; the top-level
// array that a second one continues still grows, and every item stays.
TEST(JsonParserTest, ClosedContainersKeepExactRoom) {
  std::string array = "[";
  std::string object = "{";
  for (int i = 0; i < 100; ++i) {
    array += (i > 0 ? "," : "") + std::to_string(i);
    object += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  array += "]";
  object += "}";
  // The final [-1] is a second top-level array, so it adds a third item to the outer array after
  // that was closed once.
  const std::string text = "[" + array + "," + object + "]" + "[-1]";
  // Both entry points must trim alike. The text is plain ASCII, so widening it char by char is
  // exact.
  for (const bool utf8 : {false, true}) {
    OwnedTree tree;
    const std::u16string wide(text.begin(), text.end());
    ASSERT_EQ(utf8 ? parseJsonTextUtf8(tree.root, text, 1, nullptr, false)
                   : parseJsonText(tree.root, wide, 1, nullptr, false),
              JsonParseResult::kOk);
    // Drops the last five characters, ][-1], and puts the joined ending in their place.
    EXPECT_EQ(compactText(tree.root), std::u16string(wide.begin(), wide.end() - 5) + u",-1]");
    const JsonNode* inner = childAt(tree.root, 0);
    // Growth alone would leave a capacity of 143, from the steps 8, 17, 35, 71 and 143.
    EXPECT_EQ(inner->value.list->capacity, 100) << utf8;
    EXPECT_EQ(childAt(tree.root, 1)->value.table->order->capacity, 100) << utf8;
    ASSERT_EQ(childCount(tree.root), 3);
    EXPECT_EQ(childAt(inner, 99)->value.integer, 99);
    // An exactly full list must still accept an item, which lands at index 100.
    EXPECT_TRUE(appendElementNode(childAt(tree.root, 0), newIntegerNode(100)));
    EXPECT_EQ(childAt(childAt(tree.root, 0), 100)->value.integer, 100);
  }
}

}  // namespace
}  // namespace vantor::json
