/*
 * Pins the writer's exact UTF-16 output for small trees: layouts, escapes, numbers, a null node
 * and a builder that has failed. Trees come from a document or from free-standing nodes, which the
 * tests free themselves. Most cases go through one helper that writes into a fresh builder, so no
 * case sees another's output.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json_document.h"
#include "json/json_node.h"
#include "platform/heap.h"

namespace vantor::json {
namespace {

std::u16string write(const JsonNode* node, bool pretty = false, bool escape = true) {
  JsonTextBuilder builder(4);  // small, so that every write grows the buffer
  // EXPECT, because gtest's ASSERT macros return without a value and so need a void function.
  EXPECT_TRUE(writeJsonText(node, builder, pretty, escape));
  return std::u16string(builder.text());
}

// Pretty output breaks lines only inside objects, yet arrays still count towards the depth: in
// [{'a':1}] the member gets two tabs and its closing brace one. Number texts come back as they
// were read, even 1.50 and a lone minus.
TEST(JsonWriterTest, CompactAndPrettyLayouts) {
  const struct {
    std::u16string_view json;
    std::u16string_view compact;
    std::u16string_view pretty;
  } cases[] = {
      {u"{'a':1,'b':'x'}", u"{\"a\":1,\"b\":\"x\"}", u"{\r\n\t\"a\":1,\r\n\t\"b\":\"x\"\r\n}"},
      {u"{'a':1,'b':[true,null]}", u"{\"a\":1,\"b\":[true,null]}",
       u"{\r\n\t\"a\":1,\r\n\t\"b\":[true,null]\r\n}"},
      {u"{}", u"{}", u"{\r\n}"},
      {u"[]", u"[]", u"[]"},
      {u"[1,2]", u"[1,2]", u"[1,2]"},
      {u"[{'a':1}]", u"[{\"a\":1}]", u"[{\r\n\t\t\"a\":1\r\n\t}]"},
      {u"{'r':[{'a':1}]}", u"{\"r\":[{\"a\":1}]}",
       u"{\r\n\t\"r\":[{\r\n\t\t\t\"a\":1\r\n\t\t}]\r\n}"},
      {u"{'o':{}}", u"{\"o\":{}}", u"{\r\n\t\"o\":{\r\n\t}\r\n}"},
      {u"[1.50,+5,1e5,-]", u"[1.50,+5,1e5,-]", u"[1.50,+5,1e5,-]"},
  };
  for (const auto& c : cases) {
    JsonDocument document;
    ASSERT_TRUE(document.parseW(c.json));
    EXPECT_EQ(write(document.getNode()), c.compact);
    EXPECT_EQ(write(document.getNode(), true), c.pretty);
  }
}

// The slash is escaped in keys but not in string values, so each text is written once in each
// role.
TEST(JsonWriterTest, EscapesStringsAndKeys) {
  const struct {
    std::u16string_view text;
    std::u16string_view asString;
    std::u16string_view asKey;
  } cases[] = {
      {u"a/b", u"\"a/b\"", u"\"a\\/b\""},
      {u"\t\n\"\\", u"\"\\t\\n\\\"\\\\\"", u"\"\\t\\n\\\"\\\\\""},
      {u"\b\f\r", u"\"\\b\\f\\r\"", u"\"\\b\\f\\r\""},
      {u"\x01x\x1F", u"\"\\u0001x\\u001F\"", u"\"\\u0001x\\u001F\""},
      {u"中\x7F", u"\"中\x7F\"", u"\"中\x7F\""},
  };
  for (const auto& c : cases) {
    JsonDocument document;
    ASSERT_TRUE(document.create());
    ASSERT_TRUE(document.setStringW(u"v", c.text));
    EXPECT_EQ(write(findMember(document.getNode(), u"v")), c.asString);
    JsonDocument keyed;
    ASSERT_TRUE(keyed.create());
    ASSERT_TRUE(addMemberNode(keyed.getNode(), c.text, newNullNode()));
    EXPECT_EQ(write(keyed.getNode()), u"{" + std::u16string(c.asKey) + u":null}");
  }
}

// The outer quotes stay, but the inner quote and newline go out raw, so this output is not valid
// JSON.
TEST(JsonWriterTest, EscapeOffWritesTextsAsStored) {
  JsonDocument document;
  ASSERT_TRUE(document.create());
  ASSERT_TRUE(addMemberNode(document.getNode(), u"k\"/", newStringNode(u"a\"b\n")));
  EXPECT_EQ(write(document.getNode(), false, false), u"{\"k\"/\":\"a\"b\n\"}");
}

TEST(JsonWriterTest, NumbersWithoutTextAndNonFiniteDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    JsonNode* node;
    std::u16string_view written;
  } cases[] = {
      {newDoubleNode(std::nan("")), u"null"}, {newDoubleNode(inf), u"null"},
      {newDoubleNode(-inf), u"null"},         {newDoubleNode(inf, "1e999"), u"1e999"},
      {newDoubleNode(2.5), u"2.5"},           {newIntegerNode(-7), u"-7"},
  };
  // EXPECT lets the loop go on after a mismatch, so the remaining nodes are still freed.
  for (const auto& c : cases) {
    EXPECT_EQ(write(c.node), c.written);
    freeNode(c.node);
  }
  // A number that lost its text is written from its value.
  JsonNode* number = newDoubleNode(0.25);
  platform::heapFree(number->numberText);
  // Cleared so that the writer falls back to the value and nothing reaches the freed text.
  number->numberText = nullptr;
  EXPECT_EQ(write(number), u"0.25");
  freeNode(number);
}

TEST(JsonWriterTest, MissingNodeWritesNothing) {
  JsonTextBuilder builder;
  EXPECT_TRUE(writeJsonText(nullptr, builder, false, true));
  EXPECT_EQ(builder.text(), u"");
}

TEST(JsonWriterTest, BuilderThatCannotGrowFailsTheWholeWrite) {
  JsonTextBuilder builder(2);
  EXPECT_TRUE(builder.append(u"ab"));
  // An impossible reservation marks the builder failed for good.
  std::u16string_view huge(u"x", 1);
  // The third unit in a builder started at 2: ordinary growth succeeds and leaves it ok.
  EXPECT_TRUE(builder.append(huge));
  EXPECT_TRUE(builder.ok());
  // SIZE_MAX / 2 units of two bytes come to SIZE_MAX - 1 bytes, which no allocation can provide.
  EXPECT_FALSE(builder.appendRepeated(u'\t', SIZE_MAX / 2));
  EXPECT_FALSE(builder.ok());
  EXPECT_FALSE(builder.append(u"more"));
  // A single digit would be enough to write, so the failure can only come from the builder's
  // earlier state.
  JsonNode* node = newIntegerNode(1);
  EXPECT_FALSE(writeJsonText(node, builder, false, true));
  freeNode(node);
}

}  // namespace
}  // namespace vantor::json
