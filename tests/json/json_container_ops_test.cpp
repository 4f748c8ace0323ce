#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_document.h"
#include "json/json_key_order.h"
#include "json/json_node.h"
#include "json/json_search.h"
#include "json/json_sort.h"
#include "platform/thread_start.h"

namespace vantor::json {
namespace {

JsonDocument parsed(std::string_view text) {
  JsonDocument document;
  EXPECT_TRUE(document.parse(text)) << text;
  return document;
}

std::string keysOf(const JsonNodeRef& ref, std::string_view path = {}) {
  std::vector<std::string> keys;
  ref.getKeys(path, keys);
  std::string joined;
  for (const auto& key : keys) {
    joined += key + ",";
  }
  return joined;
}

// CJK keys: the native order is by code point, after every ASCII key. The
// system's depends on the user locale (a Chinese one sorts by pronunciation),
// so under Wine only their place after the ASCII keys is common.
TEST(JsonKeyOrderTest, CjkKeysComeAfterAsciiKeys) {
  EXPECT_LT(compareJsonText(u"zz", u"一", false), 0);
  EXPECT_LT(compareJsonText(u"Z", u"数据", true), 0);
#if !defined(_WIN32)
  EXPECT_LT(compareJsonText(u"一", u"丁", false), 0);
  EXPECT_LT(compareJsonText(u"中文", u"数据", false), 0);
#endif
}

// The ordering both builds must give: each key sorts before the next. Under
// Wine this checks the native ordering against the system's.
TEST(JsonKeyOrderTest, AgreesWithTheSystemOrderingOnTheTable) {
  const std::u16string_view ascending[] = {
      u"",   u" ",  u"!",   u"#", u"$", u"%",  u"&",  u"(", u")",  u"*", u",", u".",
      u"/",  u":",  u";",   u"?", u"@", u"[",  u"]",  u"^", u"_",  u"{", u"}", u"~",
      u"+",  u"<",  u"=",   u">", u"0", u"1",  u"10", u"2", u"9",  u"a", u"A", u"a1",
      u"aB", u"Ab", u"ab_", u"b", u"B", u"ba", u"z",  u"Z", u"zz",
  };
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const std::u16string_view a = ascending[i];
    const std::u16string_view b = ascending[i + 1];
    EXPECT_LT(compareJsonText(a, b, false), 0) << i;
    EXPECT_GT(compareJsonText(b, a, false), 0) << i;
  }
  const struct {
    std::u16string_view a;
    std::u16string_view b;
    int sensitive;
    int blind;
  } pairs[] = {
      {u"a", u"A", -1, 0},       {u"Name", u"NAME", -1, 0}, {u"abc", u"abc", 0, 0},
      {u"B", u"a", 1, 1},        {u"a", u"B", -1, -1},      {u"中", u"中", 0, 0},
      {u"key", u"KEY2", -1, -1},
  };
  for (const auto& c : pairs) {
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    EXPECT_EQ(sign(compareJsonText(c.a, c.b, false)), c.sensitive);
    EXPECT_EQ(sign(compareJsonText(c.a, c.b, true)), c.blind);
  }
}

TEST(JsonSortTest, SortByKeyBothWaysAndCaseBlind) {
  JsonDocument doc = parsed("{\"b\":1,\"A\":2,\"a\":3}");
  EXPECT_TRUE(doc.sortByKey());
  EXPECT_EQ(keysOf(doc), "a,A,b,");
  EXPECT_EQ(doc.getInt("A"), 2);  // the hash chains still find every key
  EXPECT_TRUE(doc.sortByKey({}, true));
  EXPECT_EQ(keysOf(doc), "b,A,a,");
  EXPECT_TRUE(doc.sortByKey({}, false, true));
  const std::string blind = keysOf(doc);
  EXPECT_TRUE(blind == "a,A,b," || blind == "A,a,b,") << blind;
  EXPECT_TRUE(doc.sortByKey({}, true, true));
  EXPECT_EQ(keysOf(doc).substr(0, 2), "b,");

  JsonDocument other = parsed("{\"arr\":[3,1],\"one\":{\"x\":1},\"none\":{}}");
  EXPECT_FALSE(other.sortByKey("arr"));
  EXPECT_FALSE(other.sortByKey("missing"));
  EXPECT_TRUE(other.sortByKey("one"));
  EXPECT_TRUE(other.sortByKey("none"));
}

int32_t byIntegerValue(JsonNode* a, JsonNode* b, int32_t direction) {
  const int64_t left = a->value.integer;
  const int64_t right = b->value.integer;
  return direction * (left < right ? -1 : (left > right ? 1 : 0));
}

int32_t allEqual(JsonNode*, JsonNode*, int32_t) {
  return 0;
}

TEST(JsonSortTest, SortWithOnArraysAndObjects) {
  JsonDocument doc = parsed("{\"arr\":[5,3,9,1,7,3],\"obj\":{\"x\":2,\"y\":1,\"z\":3}}");
  doc.sortWith("arr", byIntegerValue, 1);
  EXPECT_EQ(doc.toJson("arr"), "[1,3,3,5,7,9]");
  doc.sortWith("arr", byIntegerValue, -1);
  EXPECT_EQ(doc.toJson("arr"), "[9,7,5,3,3,1]");
  doc.sortWith("obj", byIntegerValue, 1);
  EXPECT_EQ(keysOf(doc, "obj"), "y,x,z,");
  EXPECT_EQ(doc.getInt("obj.z"), 3);

  // No routine, a scalar and a missing path change nothing.
  doc.sortWith("arr", nullptr, 1);
  doc.sortWith("arr[0]", byIntegerValue, 1);
  doc.sortWith("nothing", byIntegerValue, 1);
  EXPECT_EQ(doc.toJson("arr"), "[9,7,5,3,3,1]");
}

// Every partition of a list of equal items is lopsided; on a small stack the
// sort must still not go as deep as the list is long.
TEST(JsonSortTest, ManyEqualItemsKeepTheDepthLow) {
  JsonDocument doc;
  ASSERT_TRUE(doc.create());
  ASSERT_TRUE(doc.setArray("arr"));
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(doc.appendElement("arr", JsonType::kInteger).hasNode());
  }
  JsonNode* arr = doc.nodeAt("arr").getNode();
  platform::StartedThread thread;
  ASSERT_TRUE(thread.start(128 * 1024, [arr] { sortChildrenWith(arr, allEqual, 0); }));
  thread.join();
  EXPECT_EQ(doc.getCount("arr"), 10000);
}

// The median of three and the hole partition give one exact order for a
// routine that sees items as equal when their tens agree.
TEST(JsonSortTest, UnstableOrderIsThePartitionsOwn) {
  JsonDocument doc = parsed("[12,31,11,22,13,21]");
  doc.sortWith(
      {},
      [](JsonNode* a, JsonNode* b, int32_t) -> int32_t {
        return static_cast<int32_t>(a->value.integer / 10 - b->value.integer / 10);
      },
      0);
  // The pivot 12 stays first; then 31 and 21 trade places as the median of
  // the right side, and 13 fills the hole that the pivot 21 left.
  EXPECT_EQ(doc.toJson(), "[12,13,11,22,21,31]");
}

TEST(JsonMergeTest, MergeRules) {
  JsonDocument doc = parsed("{'a':{'b':1,'x':0}}");
  EXPECT_TRUE(doc.mergeJson({}, "{'a':{'b':2},'c':3}"));
  EXPECT_EQ(doc.toJson(), "{\"a\":{\"b\":2,\"x\":0}}");
  EXPECT_TRUE(doc.mergeJson({}, "{'a':{'b':2},'c':3}", 1, true));
  EXPECT_EQ(doc.toJson(), "{\"a\":{\"b\":2,\"x\":0},\"c\":3}");

  // Arrays are replaced, never merged element by element.
  JsonDocument arrays = parsed("{\"list\":[1,2,3],\"k\":1}");
  EXPECT_TRUE(arrays.mergeJson("list", "[9]"));
  EXPECT_EQ(arrays.toJson(), "{\"list\":[9],\"k\":1}");

  // A root cannot be replaced.
  JsonDocument root = parsed("[1]");
  EXPECT_FALSE(root.mergeJson({}, "{\"a\":1}"));
  EXPECT_EQ(root.toJson(), "[1]");
  JsonDocument objectRoot = parsed("{\"a\":1}");
  EXPECT_FALSE(objectRoot.mergeJson({}, "[1]"));
  EXPECT_EQ(objectRoot.toJson(), "{\"a\":1}");
  EXPECT_FALSE(objectRoot.mergeJson({}, "{bad"));

  // A missing path is made and takes the value.
  EXPECT_TRUE(objectRoot.mergeJson("p.q", "{\"z\":[1]}"));
  EXPECT_EQ(objectRoot.toJson(), "{\"a\":1,\"p\":{\"q\":{\"z\":[1]}}}");

  // Wide forms and the host variant take the same rules.
  HostJsonDocument host;
  ASSERT_TRUE(host.parse("{\"a\":{\"b\":1}}"));
  EXPECT_TRUE(host.mergeJsonW(u"a", u"{\"b\":\"x\\ny\"}"));
  EXPECT_EQ(host.getText("a.b"), "x\r\ny");
}

TEST(JsonMergeTest, DeepTextsMergeWithoutRecursion) {
  const int depth = 100000;
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += "{\"k\":";
  }
  text += "1";
  text += std::string(depth, '}');
  JsonDocument doc;
  ASSERT_TRUE(doc.parse(text));
  std::string update = text;
  update.replace(update.find('1'), 1, "2");
  EXPECT_TRUE(doc.mergeJson({}, update));
  std::string path = "k";
  for (int i = 1; i < depth; ++i) {
    path += ".k";
  }
  EXPECT_EQ(doc.getInt(path), 2);
}

TEST(JsonMergeTest, CopyAndAppend) {
  JsonDocument doc = parsed("{\"t\":[1],\"src\":{\"a\":1,\"b\":[2]},\"arr\":[1,{\"x\":2}]}");
  EXPECT_TRUE(doc.copyMembersFrom("t", doc.getMember({}, "src")));
  EXPECT_EQ(doc.toJson("t"), "{\"a\":1,\"b\":[2]}");
  EXPECT_TRUE(doc.copyMembersFrom("t", parsed("{\"a\":5,\"c\":6}")));
  EXPECT_EQ(doc.toJson("t"), "{\"a\":5,\"b\":[2],\"c\":6}");
  // An object copied into itself stays as it was.
  EXPECT_TRUE(doc.copyMembersFrom("t", doc.getMember({}, "t")));
  EXPECT_EQ(doc.toJson("t"), "{\"a\":5,\"b\":[2],\"c\":6}");
  EXPECT_FALSE(doc.copyMembersFrom("t", doc.getMember({}, "arr")));
  EXPECT_FALSE(doc.copyMembersFrom("t", JsonNodeRef()));

  EXPECT_FALSE(doc.appendElementsFrom("arr", doc.getMember({}, "src")));
  EXPECT_TRUE(doc.appendElementsFrom("arr", doc.getMember({}, "arr")));
  EXPECT_EQ(doc.toJson("arr"), "[1,{\"x\":2},1,{\"x\":2}]");
  EXPECT_TRUE(doc.appendElementsFrom("new", parsed("[true]")));
  EXPECT_EQ(doc.toJson("new"), "[true]");
  EXPECT_TRUE(doc.appendElementsFrom("src", parsed("[]")));  // turned into an array
  EXPECT_EQ(doc.toJson("src"), "[]");

  // A source inside the target survives the target's members being replaced.
  JsonDocument nested = parsed("{\"x\":{\"x\":1,\"y\":2}}");
  EXPECT_TRUE(nested.copyMembersFrom({}, nested.getMember({}, "x")));
  EXPECT_EQ(nested.toJson(), "{\"x\":1,\"y\":2}");
}

TEST(JsonSwapTest, Refusals) {
  JsonDocument doc = parsed("{\"a\":{\"b\":[1,2]},\"c\":3}");
  EXPECT_FALSE(doc.swapWith("a", doc.getMember("a", "b")));   // a child
  EXPECT_FALSE(doc.swapWith("a.b", doc.getMember({}, "a")));  // a parent
  EXPECT_FALSE(doc.swapWith("a", doc));                       // the root
  EXPECT_FALSE(doc.swapWith("missing", doc.getMember({}, "c")));
  EXPECT_FALSE(doc.swapWith("c", JsonNodeRef()));
  EXPECT_TRUE(doc.swapWith("c", doc.getMember({}, "c")));
  EXPECT_EQ(doc.toJson(), "{\"a\":{\"b\":[1,2]},\"c\":3}");

  HostJsonDocument host;
  ASSERT_TRUE(host.parse("{\"m\":{\"z\":1}}"));
  HostJsonDocument other;
  ASSERT_TRUE(other.parse("{\"y\":2}"));
  EXPECT_FALSE(host.swapWith("m", other));  // a root with an inner node
  EXPECT_TRUE(host.swapWith({}, other));
  EXPECT_EQ(host.toJson(), "{\"y\":2}");
  EXPECT_EQ(other.toJson(), "{\"m\":{\"z\":1}}");
  EXPECT_EQ(other.getInt("m.z"), 1);
}

TEST(JsonSwapTest, ElementsAndMembersKeepTheirIndexes) {
  JsonDocument doc =
      parsed("{\"arr\":[1,{\"x\":[5]}],\"p\":{\"k\":1,\"m\":{\"n\":2}},\"q\":{\"j\":3}}");
  EXPECT_TRUE(doc.swapWith("arr[0]", doc.getElement("arr", 1)));
  EXPECT_EQ(doc.toJson("arr"), "[{\"x\":[5]},1]");
  EXPECT_EQ(doc.getParent("arr[0].x").getNode(), doc.nodeAt("arr[0]").getNode());

  // Members of two objects: each key moves with its value and stays findable.
  EXPECT_TRUE(doc.swapWith("p.m", doc.getMember("q", "j")));
  EXPECT_EQ(doc.toJson("p"), "{\"k\":1,\"j\":3}");
  EXPECT_EQ(doc.toJson("q"), "{\"m\":{\"n\":2}}");
  EXPECT_EQ(doc.getInt("p.j"), 3);
  EXPECT_EQ(doc.getInt("q.m.n"), 2);
  EXPECT_FALSE(doc.exists("p.m"));
  EXPECT_EQ(doc.getParent("q.m.n").getNode(), doc.nodeAt("q.m").getNode());
  EXPECT_TRUE(doc.removeMember("p", "j"));
  EXPECT_EQ(doc.toJson("p"), "{\"k\":1}");

  // Two members of one object trade places in the member order.
  JsonDocument one = parsed("{\"a\":1,\"b\":2}");
  EXPECT_TRUE(one.swapWith("a", one.getMember({}, "b")));
  EXPECT_EQ(one.toJson(), "{\"b\":2,\"a\":1}");
  EXPECT_EQ(one.getInt("a"), 1);

  // An exchange that would give an object two members of one key is refused.
  JsonDocument dup = parsed("{\"p\":{\"k\":1,\"x\":2},\"q\":{\"x\":3}}");
  EXPECT_FALSE(dup.swapWith("p.k", dup.getMember("q", "x")));
  EXPECT_EQ(dup.toJson(), "{\"p\":{\"k\":1,\"x\":2},\"q\":{\"x\":3}}");
  // Equal keys in two parents are no clash.
  EXPECT_TRUE(dup.swapWith("p.x", dup.getMember("q", "x")));
  EXPECT_EQ(dup.toJson(), "{\"p\":{\"k\":1,\"x\":3},\"q\":{\"x\":2}}");

  // An element and a member trade values; each keeps its key.
  JsonDocument mixed = parsed("{\"arr\":[1],\"o\":{\"k\":2}}");
  EXPECT_TRUE(mixed.swapWith("arr[0]", mixed.getMember("o", "k")));
  EXPECT_EQ(mixed.toJson(), "{\"arr\":[2],\"o\":{\"k\":1}}");
}

// The host variant has the container operations but not the two searches.
template <typename Ref>
constexpr bool kHasSearches = requires(const Ref& r) {
  r.findEqual(std::string_view{}, std::string_view{});
  r.findFirst(std::string_view{}, JsonVisitRoutine{}, 0);
};
template <typename Ref>
constexpr bool kHasSwap = requires(const Ref& r) {
  r.swapWith(std::string_view{}, r);
};
static_assert(kHasSearches<JsonNodeRef> && !kHasSearches<HostJsonNodeRef>);
static_assert(kHasSwap<JsonNodeRef> && kHasSwap<HostJsonNodeRef>);

int32_t isStringNode(int32_t, JsonNode* node) {
  return node->type == JsonType::kString ? 1 : 0;
}

int32_t matchesValue(int32_t value, JsonNode* node) {
  return node->type == JsonType::kInteger && node->value.integer == value ? 1 : 0;
}

TEST(JsonSearchTest, FindFirstWalksInPreOrder) {
  JsonDocument doc = parsed("{\"a\":[1,{\"b\":7}],\"c\":7,\"s\":\"t\"}");
  EXPECT_EQ(doc.findFirst({}, matchesValue, 7).getNode(), doc.nodeAt("a[1].b").getNode());
  EXPECT_EQ(doc.findFirst({}, isStringNode, 0).getNode(), doc.nodeAt("s").getNode());
  EXPECT_EQ(doc.findFirst("s", isStringNode, 0).getNode(), doc.nodeAt("s").getNode());
  EXPECT_FALSE(doc.findFirst({}, matchesValue, 8).hasNode());
  EXPECT_FALSE(doc.findFirst({}, nullptr, 0).hasNode());
  EXPECT_FALSE(doc.findFirst("none", isStringNode, 0).hasNode());
}

TEST(JsonSearchTest, FindEqualLooseMatch) {
  JsonDocument doc = parsed(
      "{\"d\":5.00000001,\"i\":5,\"o\":{\"NAME\":[\"y\",\"x\"]},\"p\":{\"Name\":\"x\"},"
      "\"arr\":[1,1],\"nest\":[[1]],\"b\":false,\"n\":null}");
  const struct {
    const char* pattern;
    const char* path;  // null: nothing found
  } cases[] = {
      {"5", "i"},
      {"5.0", "d"},
      {"{'name':'x'}", "o"},
      {"{'name':'z'}", nullptr},
      {"[1,2]", "arr"},
      {"[9]", nullptr},
      {"false", "b"},
      {"null", "n"},
      {"\"x\"", "o.NAME[1]"},
      {"\"X\"", nullptr},
      {"[]", "o.NAME"},
      {"{bad", nullptr},
  };
  for (const auto& c : cases) {
    const JsonNodeRef found = doc.findEqual({}, c.pattern);
    if (c.path == nullptr) {
      EXPECT_FALSE(found.hasNode()) << c.pattern;
    } else {
      EXPECT_EQ(found.getNode(), doc.nodeAt(c.path).getNode()) << c.pattern;
    }
  }
  EXPECT_EQ(doc.findEqual("nest", "[1]").getNode(), doc.nodeAt("nest").getNode());
  EXPECT_EQ(doc.findEqual("nest[0]", "1").getNode(), doc.nodeAt("nest[0][0]").getNode());
  EXPECT_FALSE(doc.findEqual("none", "1").hasNode());
}

TEST(JsonSearchTest, FindEqualIsBounded) {
  // Deep trees: no overflow, the search gives up.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  JsonDocument doc = parsed(deep);
  EXPECT_FALSE(doc.findEqual({}, "1").hasNode());
  EXPECT_FALSE(doc.findEqual({}, deep).hasNode());

  // A pattern that multiplies the pair counting ends within its step bound.
  std::string wide = "[";
  for (int i = 0; i < 300; ++i) {
    wide += i == 0 ? "[[[[0]]]]" : ",[[[[0]]]]";
  }
  wide += "]";
  JsonDocument big = parsed(wide);
  EXPECT_FALSE(big.findEqual({}, "[[[[[1]]]]]").hasNode());
}

}  // namespace
}  // namespace vantor::json
