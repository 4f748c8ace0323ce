/*
 * Exercises the path-based operations of a node handle, mostly through a document that offers the
 * same calls: reading values, navigating, removing, inserting, copying, setting and writing text.
 * A path is resolved from the handle's node, with the empty path naming that node itself. Readers
 * answer a missing place with an empty or zero value, while several writers build the missing
 * parts of the path first. Comparing the whole tree as text after a change also catches side
 * effects on neighbouring members and on their order.
 */
#include "json/json_node_ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/json_document.h"

namespace vantor::json {
namespace {

// Uses EXPECT because ASSERT returns without a value and so compiles only in void functions. After
// a bad text the test goes on with whatever document is left.
JsonDocument parsed(std::string_view text) {
  JsonDocument document;
  EXPECT_TRUE(document.parse(text)) << text;
  return document;
}

TEST(JsonNodeRefTest, ValueReaders) {
  const JsonDocument doc = parsed(
      "{\"i\":12,\"d\":1.50,\"t\":true,\"f\":false,\"s\":\"x\",\"n\":null,\"a\":[1],\"o\":{},"
      "\"big\":4294967296,\"tiny\":1e-8,\"neg\":-3.99,\"pos\":3.99,\"s42\":\"42abc\","
      "\"huge\":1e300,\"nan\":\"nan\",\"sneg\":\" "
      "-7x\",\"wide\":\"１２.５\",\"s3e9\":\"3000000000\","
      "\"d3e9\":3e9}");
  // Number and string members narrow differently. The number 3e9 wraps in getInt to 3000000000 -
  // 4294967296 = -1294967296, while the string "3000000000" stops at INT32_MAX. Likewise 1e300
  // saturates to INT64_MAX, whose low 32 bits are all ones, hence -1. Fractions are cut toward
  // zero, so -3.99 gives -3.
  const struct {
    const char* path;
    const char* text;
    const char* numberText;
    bool flag;
    double real;
    int64_t wide;
    int32_t narrow;
  } cases[] = {
      {"i", "12", "12", true, 12.0, 12, 12},
      {"d", "1.50", "1.50", true, 1.5, 1, 1},
      {"t", "true", "true", true, 1.0, 1, 1},
      {"f", "false", "false", false, 0.0, 0, 0},
      {"s", "x", "", false, 0.0, 0, 0},
      {"n", "", "", false, 0.0, 0, 0},
      {"a", "", "", false, 0.0, 0, 0},
      {"o", "", "", false, 0.0, 0, 0},
      {"missing", "", "", false, 0.0, 0, 0},
      // The whole integer counts, not its low 32 bits.
      {"big", "4294967296", "4294967296", true, 4294967296.0, 4294967296LL, 0},
      {"tiny", "1e-8", "1e-8", false, 1e-8, 0, 0},
      {"neg", "-3.99", "-3.99", true, -3.99, -3, -3},
      {"pos", "3.99", "3.99", true, 3.99, 3, 3},
      {"s42", "42abc", "", false, 42.0, 42, 42},
      // Out-of-range doubles saturate; the narrow reader keeps the low 32 bits.
      {"huge", "1e300", "1e300", true, 1e300, INT64_MAX, -1},
      {"sneg", " -7x", "", false, -7.0, -7, 0},
      {"wide", "１２.５", "", false, 12.5, 0, 0},
      {"s3e9", "3000000000", "", false, 3e9, 3000000000LL, INT32_MAX},
      {"d3e9", "3e9", "3e9", true, 3e9, 3000000000LL, -1294967296},
  };
  // getBool follows neither getDouble nor getInt: 4294967296 is true although getInt gives 0, 1e-8
  // is false although its double is not zero, and "42abc" is false because it is a string.
  for (const auto& c : cases) {
    EXPECT_EQ(doc.getText(c.path), c.text) << c.path;
    EXPECT_EQ(doc.getNumberText(c.path), c.numberText) << c.path;
    EXPECT_EQ(doc.getBool(c.path), c.flag) << c.path;
    EXPECT_DOUBLE_EQ(doc.getDouble(c.path), c.real) << c.path;
    EXPECT_EQ(doc.getInt64(c.path), c.wide) << c.path;
    EXPECT_EQ(doc.getInt(c.path), c.narrow) << c.path;
  }
  // Kept out of the table because NaN equals nothing, itself included, so EXPECT_DOUBLE_EQ could
  // not pass.
  EXPECT_TRUE(std::isnan(doc.getDouble("nan")));
  EXPECT_EQ(doc.getTextW(u"s"), u"x");
  EXPECT_EQ(doc.getNumberTextW(u"s"), u"");
  EXPECT_EQ(doc.getIntW(u"d"), 1);
}

TEST(JsonNodeRefTest, NaNAndInfiniteDoublesConvertDefined) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.setDouble("nan", std::nan("")));
  ASSERT_TRUE(doc.setDouble("inf", -std::numeric_limits<double>::infinity()));
  EXPECT_EQ(doc.getInt64("nan"), 0);
  EXPECT_EQ(doc.getInt("nan"), 0);
  EXPECT_FALSE(doc.getBool("nan"));
  EXPECT_EQ(doc.getInt64("inf"), INT64_MIN);
  // JSON has no spelling for NaN or infinity, so both are written as null, although the readers
  // above still see the stored doubles.
  EXPECT_EQ(doc.toJson(), "{\"nan\":null,\"inf\":null}");
}

TEST(JsonNodeRefTest, TypeCountParentKeyAndExists) {
  const JsonDocument doc = parsed("{\"a\":{\"b\":[1,2,3]},\"s\":\"x\",\"e\":[]}");
  EXPECT_EQ(doc.getType("missing"), JsonType::kNone);
  EXPECT_EQ(doc.getType("a.b[1]"), JsonType::kInteger);
  EXPECT_EQ(doc.getTypeW(u"a"), JsonType::kObject);
  EXPECT_EQ(doc.getCount("a.b"), 3);
  EXPECT_EQ(doc.getCount("missing"), 0);
  EXPECT_EQ(doc.getCount("s"), 0);
  EXPECT_EQ(doc.getCount("e"), 0);
  EXPECT_EQ(doc.getCount(), 3);
  EXPECT_FALSE(doc.getParent("missing").hasNode());
  EXPECT_FALSE(doc.getParent().hasNode());
  EXPECT_EQ(doc.getParent("a.b").getNode(), doc.nodeAt("a").getNode());
  EXPECT_EQ(doc.getKey("a.b"), "b");
  // Array elements have no key, so the answer is the same empty string as for a missing node.
  EXPECT_EQ(doc.getKey("a.b[0]"), "");
  EXPECT_EQ(doc.getKeyW(u"missing"), u"");
  // The empty path does not count as existing, even though nodeAt("") below returns the root. Use
  // hasNode to ask whether a handle holds a node.
  EXPECT_FALSE(doc.exists(""));
  EXPECT_FALSE(doc.exists("..."));
  EXPECT_TRUE(doc.exists("a.b[2]"));
  EXPECT_FALSE(doc.existsW(u"a.b[3]"));
  EXPECT_FALSE(JsonNodeRef().exists("a"));
  EXPECT_EQ(doc.nodeAt("").getNode(), doc.getNode());
  EXPECT_EQ(doc.getMember("a", "b").getNode(), doc.nodeAt("a.b").getNode());
  EXPECT_FALSE(doc.getMember("a.b", "x").hasNode());
  // Positions work on objects too: index 1 of the root is its second member, "s".
  EXPECT_EQ(doc.getElement("", 1).getNode(), doc.nodeAt("s").getNode());
  EXPECT_EQ(doc.getElementW(u"a.b", 2).getInt(), 3);
  EXPECT_FALSE(doc.getElement("a.b", 3).hasNode());
}

TEST(JsonNodeRefTest, FailedRemovalsChangeNothing) {
  JsonDocument doc = parsed("{\"x\":5,\"l\":[1,2]}");
  EXPECT_FALSE(doc.removeMember("a.b", "c"));
  EXPECT_FALSE(doc.removeMember("x", "c"));
  EXPECT_FALSE(doc.removeElement("x.y", 0));
  // The list has two elements, so index 2 is the first one out of range.
  EXPECT_FALSE(doc.removeElement("l", 2));
  doc.clear("x.y");
  EXPECT_EQ(doc.toJson(), "{\"x\":5,\"l\":[1,2]}");
  EXPECT_TRUE(doc.removeElement("l", 0));
  EXPECT_TRUE(doc.removeMemberW(u"", u"x"));
  EXPECT_EQ(doc.toJson(), "{\"l\":[2]}");
  // Clearing keeps the member and turns its value into null; it does not remove the key.
  doc.clear("l");
  EXPECT_EQ(doc.toJson(), "{\"l\":null}");
}

TEST(JsonNodeRefTest, NewNodeFamily) {
  JsonDocument doc = parsed("{\"a\":1,\"b\":2}");
  // An existing key is replaced where it stands, so "a" stays ahead of "b" and no duplicate
  // appears.
  JsonNodeRef replaced = doc.addMember("", "a", JsonType::kString);
  ASSERT_TRUE(replaced.hasNode());
  EXPECT_EQ(doc.toJson(), "{\"a\":\"\",\"b\":2}");
  EXPECT_TRUE(doc.insertMember("", 0, "c", JsonType::kInteger).hasNode());
  EXPECT_FALSE(doc.insertMember("", 9, "d").hasNode());
  EXPECT_EQ(doc.toJson(), "{\"c\":0,\"a\":\"\",\"b\":2}");
  // 9 is not a valid type here. The call must fail without leaving a half-made member behind,
  // which the next line checks.
  EXPECT_FALSE(doc.addMember("", "bad", static_cast<JsonType>(9)).hasNode());
  EXPECT_FALSE(doc.exists("bad"));

  JsonDocument list = parsed("[1,2]");
  EXPECT_TRUE(list.insertElement("", 0, JsonType::kBool).hasNode());
  // The insertion before left three elements, so index 3 equals the count and places the array at
  // the end. Index 9 leaves a gap and is refused.
  EXPECT_TRUE(list.insertElementW(u"", 3, JsonType::kArray).hasNode());
  EXPECT_FALSE(list.insertElement("", 9).hasNode());
  EXPECT_TRUE(list.appendElementW(u"", JsonType::kObject).hasNode());
  EXPECT_EQ(list.toJson(), "[false,1,2,[],{}]");
  // A path to a missing place is built, then the node placed there.
  EXPECT_TRUE(doc.appendElement("p.q", JsonType::kDouble).hasNode());
  EXPECT_EQ(doc.toJson("p"), "{\"q\":[0]}");
  EXPECT_FALSE(JsonNodeRef().addMember("", "a").hasNode());
  EXPECT_EQ(JsonNodeRef().newNode(JsonType::kNull), nullptr);
}

TEST(JsonNodeRefTest, CopyFamilyKinds) {
  const JsonDocument source = parsed("{\"v\":[1.50,{\"k\":\"x\"}]}");
  const JsonNodeRef value = source.nodeAt("v");
  JsonNodeRef empty;

  JsonDocument doc = parsed("{\"one\":[0]}");
  EXPECT_TRUE(doc.addMemberCopy("", "c", value));
  EXPECT_TRUE(doc.putMemberCopy("deep.er", "c", value));
  EXPECT_TRUE(doc.appendElementCopy("one", value));
  // "one" holds two elements by now, 0 and the appended copy. Setting index 3 therefore fills
  // index 2 with null instead of failing, unlike insertElement.
  EXPECT_TRUE(doc.setElementCopy("one", 3, source.nodeAt("v[1]")));
  // The copies show 1.5 where the source keeps its parsed spelling 1.50, so a copied number
  // carries its value but not its original text.
  EXPECT_EQ(doc.toJson(),
            "{\"one\":[0,[1.5,{\"k\":\"x\"}],null,{\"k\":\"x\"}],\"c\":[1.5,{\"k\":\"x\"}],"
            "\"deep\":{\"er\":{\"c\":[1.5,{\"k\":\"x\"}]}}}");
  // The source is copied, never moved.
  EXPECT_EQ(source.toJson(), "{\"v\":[1.50,{\"k\":\"x\"}]}");

  // Empty handles: nothing happens and nothing is reported as done.
  EXPECT_FALSE(empty.addMemberCopy("", "c", value));
  EXPECT_FALSE(empty.appendElementCopy("", value));
  EXPECT_FALSE(empty.putMemberCopy("", "c", value));
  EXPECT_FALSE(empty.setElementCopy("", 0, value));
  EXPECT_FALSE(doc.addMemberCopy("fresh", "c", empty));
  EXPECT_FALSE(doc.exists("fresh"));
  // Unlike addMemberCopy above, putMemberCopy builds the target path before it fails on an empty
  // source. A false result therefore does not mean that the tree is unchanged.
  EXPECT_FALSE(doc.putMemberCopy("built", "c", empty));
  EXPECT_TRUE(doc.exists("built"));
}

TEST(JsonNodeRefTest, CopiesReadTheSourceBeforeTheTargetIsBuilt) {
  // The target path turns "a" into an array, which frees a.b: the copy must
  // have been taken before.
  JsonDocument doc = parsed("{\"a\":{\"b\":{\"x\":1}}}");
  const JsonNodeRef inner = doc.nodeAt("a.b");
  // Index 1 of the new inner array is set, so index 0 is filled with null in front of the copy.
  EXPECT_TRUE(doc.setElementCopy("a[0]", 1, inner));
  EXPECT_EQ(doc.toJson(), "{\"a\":[[null,{\"x\":1}]]}");

  JsonDocument put = parsed("{\"a\":{\"b\":{\"x\":1}}}");
  EXPECT_TRUE(put.putMemberCopy("a[0]", "k", put.nodeAt("a.b")));
  EXPECT_EQ(put.toJson(), "{\"a\":[{\"k\":{\"x\":1}}]}");

  JsonDocument add = parsed("{\"a\":{\"b\":[2]}}");
  EXPECT_TRUE(add.appendElementCopy("a[0]", add.nodeAt("a.b")));
  EXPECT_EQ(add.toJson(), "{\"a\":[[[2]]]}");

  JsonDocument assign = parsed("{\"a\":{\"b\":{\"c\":[1,2]}}}");
  // The source lies inside the target it replaces, so the subtree must be copied before the old
  // value of "a" goes away.
  EXPECT_TRUE(assign.assignCopy("a", assign.nodeAt("a.b")));
  EXPECT_EQ(assign.toJson(), "{\"a\":{\"c\":[1,2]}}");
  // Members of the assigned copy must name the target as their parent, not the node they were
  // copied from.
  EXPECT_EQ(assign.getParent("a.c").getNode(), assign.nodeAt("a").getNode());
  EXPECT_FALSE(assign.assignCopy("a", JsonNodeRef()));
}

TEST(JsonNodeRefTest, Setters) {
  JsonDocument doc = parsed("{\"a\":[1,2],\"b\":2}");
  EXPECT_TRUE(doc.setString("a", "记录"));
  EXPECT_TRUE(doc.setInt("i", -1));
  EXPECT_TRUE(doc.setInt64W(u"l", INT64_MIN));
  EXPECT_TRUE(doc.setDouble("d", 0.1));
  EXPECT_TRUE(doc.setBoolW(u"t", true));
  EXPECT_TRUE(doc.setNull("b"));
  EXPECT_TRUE(doc.setObject("o"));
  EXPECT_TRUE(doc.setArrayW(u"r", 0));
  // The view is four units long with a zero in the middle; the value ends at that zero, which
  // leaves "ab".
  EXPECT_TRUE(doc.setStringW(u"e", std::u16string_view(u"ab\0c", 4)));
  // Members that already existed keep their place whatever type they become, so "a" and "b" stay
  // first and new keys follow in the order they were set.
  EXPECT_EQ(doc.toJson(),
            "{\"a\":\"记录\",\"b\":null,\"i\":-1,\"l\":-9223372036854775808,\"d\":0.1,"
            "\"t\":true,\"o\":{},\"r\":[],\"e\":\"ab\"}");
  EXPECT_EQ(doc.getInt64("i"), -1);
  EXPECT_EQ(doc.getNumberText("t"), "true");
  EXPECT_FALSE(JsonNodeRef().setString("", "x"));
  EXPECT_FALSE(JsonNodeRef().setNull());
}

TEST(JsonNodeRefTest, SetJsonParsesIntoThePath) {
  JsonDocument doc = parsed("{\"a\":1}");
  // The missing "b" is built as an object on the way. Single-quoted strings are accepted on input
  // and written back with double quotes.
  EXPECT_TRUE(doc.setJson("b.c", "{\"x\":[1,'y']}"));
  EXPECT_EQ(doc.toJson(), "{\"a\":1,\"b\":{\"c\":{\"x\":[1,\"y\"]}}}");
  EXPECT_FALSE(doc.setJson("a", "[oops"));
  // A failed parse still costs the old value: "a" was 1 and is now null.
  EXPECT_EQ(doc.toJson("a"), "null");
  EXPECT_TRUE(doc.setJsonW(u"u", u"['\\u4E2D']", 0));
  // Options 0 leave out kJsonDecodeUnicode, so the escape stays as six plain characters instead of
  // becoming one.
  EXPECT_EQ(doc.getTextW(u"u[0]"), u"\\u4E2D");
  EXPECT_FALSE(JsonNodeRef().setJson("", "{}"));
}

TEST(JsonNodeRefTest, KeysAndChildren) {
  const JsonDocument doc = parsed("{\"a\":1,\"名\":[1,2],\"o\":{},\"e\":[]}");
  std::vector<std::string> keys{"old"};
  EXPECT_EQ(doc.getKeys("", keys), 4);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "名", "o", "e"}));
  // An empty object clears the caller's list, but the empty array below leaves it untouched. Both
  // return 0, so after a 0 the list may still hold old keys.
  EXPECT_EQ(doc.getKeys("o", keys), 0);
  EXPECT_TRUE(keys.empty());
  keys = {"kept"};
  EXPECT_EQ(doc.getKeys("e", keys), 0);
  EXPECT_EQ(keys, std::vector<std::string>{"kept"});
  std::vector<std::u16string> wideKeys;
  EXPECT_EQ(doc.getKeysW(u"", wideKeys), 4);
  EXPECT_EQ(wideKeys[1], u"名");

  std::vector<JsonNodeRef> children(3);
  EXPECT_EQ(doc.getChildren("e", children), 0);
  // A result of 0 leaves the three old handles in place here, so go by the returned count and not
  // by the size of the vector.
  EXPECT_EQ(children.size(), 3u);
  EXPECT_EQ(doc.getChildren("o", children), 0);
  EXPECT_EQ(doc.getChildren("a", children), 0);
  EXPECT_EQ(doc.getChildrenW(u"名", children), 2);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1].getInt(), 2);
  EXPECT_EQ(doc.getChildren("", children), 4);
  EXPECT_EQ(children[0].getKey(), "a");
}

TEST(JsonNodeRefTest, TextForms) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.setStringW(u"s", u"中\u0E01"));
  // U+0E01 has no GBK form and becomes a question mark. The UTF-8 and UTF-16 forms below keep it,
  // so only they carry such text without loss.
  EXPECT_EQ(doc.toJson(), "{\"s\":\"中?\"}");
  EXPECT_EQ(doc.toJsonUtf8(), "{\"s\":\"\xE4\xB8\xAD\xE0\xB8\x81\"}");
  EXPECT_EQ(doc.toJsonW(), u"{\"s\":\"中\u0E01\"}");
  EXPECT_EQ(doc.toJson("missing"), "");
  EXPECT_EQ(doc.toJsonW(u"missing"), u"");
  EXPECT_EQ(doc.toJson("", true), "{\r\n\t\"s\":\"中?\"\r\n}");
  EXPECT_EQ(doc.toJson("s", false, true, 1), "\"中?\"");
  ASSERT_TRUE(doc.setString("q", "a\"b"));
  // With escaping off the inner quote is written as it is, so the result is for display and cannot
  // be parsed back to the same value.
  EXPECT_EQ(doc.toJson("q", false, false), "\"a\"b\"");
  // GBK and UTF-16 forms of one operation agree; GBK arguments end at a zero.
  ASSERT_TRUE(doc.setString(std::string_view("k\0ignored", 9), "v"));
  // The key was passed as nine bytes but ends at its zero, so the member is named "k". Its JSON
  // text is the value in quotes, and substr(1, 1) takes out the v.
  EXPECT_EQ(doc.getText("k"), doc.toJson("k").substr(1, 1));
  EXPECT_EQ(doc.getTextW(u"k"), u"v");
}

}  // namespace
}  // namespace vantor::json
