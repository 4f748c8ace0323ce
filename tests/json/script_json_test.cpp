// Qualification, keys and leaf values, copies of values, and the object's
// own life: copies share one value until one of them is given its own.
#include "json/script_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::json {
namespace {

using ::testing::ElementsAre;

TEST(ScriptJsonTest, QualifyPathPutsTheRootInFront) {
  ScriptJson json;
  // The document has a member called da, the same name that paths use for the root. That makes a
  // path starting with "da." ambiguous, which is what the cases below settle.
  ASSERT_TRUE(json.parse(R"({"Group":1,"data":{"x":0},"da":{"y":null},"n":null})"));
  // A path that already resolves from the root is kept, as "da.data" is. Otherwise the root goes
  // in front, so "da.y" becomes "da.da.y". A null value counts as not found, which is why "da.n"
  // is prefixed although n is there. "data['x']" only shares its first letters with the root's
  // name.
  const struct {
    const char* path;
    const char* qualified;
    bool found;
  } cases[] = {
      {"", "da", true},
      {"Group", "da.Group", true},
      {"[0]", "da[0]", false},
      {"['Group']", "da['Group']", true},
      {"data['x']", "da.data['x']", true},
      {"da.data", "da.data", true},
      {"da", "da", true},
      {"da.y", "da.da.y", false},  // kept only when it names a value
      {"da.da", "da.da", true},
      {"n", "da.n", false},
      {"da.n", "da.da.n", false},
      {"no path", "da.no path", false},
  };
  for (const auto& c : cases) {
    // qualifyPath rewrites its argument, so it works on a copy, and it does so even when it
    // returns false.
    std::string path = c.path;
    EXPECT_EQ(json.qualifyPath(path), c.found) << c.path;
    EXPECT_EQ(path, c.qualified);
    EXPECT_EQ(json.exists(c.path), c.found) << c.path;
  }
}

// Plain paths (one name) are read without a parsed path: many names, ASCII
// and not, read over and over in changing order, read what the bracket form
// of the same name reads.
TEST(ScriptJsonTest, PlainPathsReadAsTheirBracketForms) {
  const std::vector<std::string> names = {
      "卡片外显", "大标题",       "小标题",     "名字",     "值",
      "今日推荐", "点击查看详情", "新消息",     "无限",     "甲乙丙丁",
      "号",       "机器人",       "群号码记录", "回复窗口", "一二三四五六七八九十一二三四五六",
      "名字1",    "名字2",        "a名",        "名a",      "$名",
      "_名",      "名-字",        "1名",        "名 字"};
  std::string json = "{";
  for (size_t i = 0; i < names.size(); ++i) {
    // Each member's value is its own index, so a mixed-up lookup shows which name was read
    // instead.
    json += (i == 0 ? "\"" : ",\"") + names[i] + "\":" + std::to_string(i);
  }
  json += "}";
  ScriptJson value;
  ASSERT_TRUE(value.parse(json));
  // Names that are identifiers read their members; the rest are no paths.
  const auto expected = [&](size_t i) {
    // A hyphen, a leading digit and a blank rule these names out as plain paths; the bracket form
    // below still reads them.
    const bool identifier = names[i] != "名-字" && names[i] != "1名" && names[i] != "名 字";
    return identifier ? std::to_string(i) : std::string();
  };
  for (int round = 0; round < 3; ++round) {
    for (size_t k = 0; k < names.size(); ++k) {
      // Round 1 runs backwards, the others jump by 7. As 7 and the 24 names have no common factor,
      // each round still visits every name once; a count divisible by 7 would leave names out.
      const size_t i = round == 1 ? names.size() - 1 - k : (k * 7 + round) % names.size();
      EXPECT_EQ(value.getText(names[i]), expected(i)) << names[i];
      EXPECT_EQ(value.exists(names[i]), !expected(i).empty()) << names[i];
      EXPECT_EQ(value.getText("['" + names[i] + "']"), std::to_string(i)) << names[i];
    }
  }
}

TEST(ScriptJsonTest, KeysAreTheMemberNamesThemselves) {
  ScriptJson json;
  ASSERT_TRUE(json.parse(
      R"({"o":{"a\r\nb":1,"[2020年7月20日20时0分0秒]":2,"":3},"e":{},"l":[1],"s":"ab"})"));
  // The leftover entry shows that getKeys replaces the list instead of adding to it, even when the
  // path has no keys to give.
  std::vector<std::string> keys = {"stale"};
  EXPECT_EQ(json.getKeys(keys, "o"), 3);
  EXPECT_THAT(keys, ElementsAre("a\r\nb", "[2020年7月20日20时0分0秒]", ""));
  EXPECT_EQ(json.getKeys(keys, "e"), 0);
  EXPECT_TRUE(keys.empty());
  keys = {"stale"};
  // An array and a string have elements but no member names, so they count as having no keys, like
  // a missing path.
  for (const char* path : {"l", "s", "missing", "missing.x"}) {
    EXPECT_EQ(json.getKeys(keys, path), 0) << path;
    EXPECT_TRUE(keys.empty()) << path;
  }
  EXPECT_EQ(json.getKeys(keys, ""), 4);
  EXPECT_THAT(keys, ElementsAre("o", "e", "l", "s"));
}

TEST(ScriptJsonTest, LeafValuesAreTheValuesThemselves) {
  ScriptJson json;
  ASSERT_TRUE(json.parse(
      R"({"v":["a\r\nb",1.50,true,null,{"in":"[2020年7月20日20时0分0秒]","deep":[false]},[2]],)"
      R"("s":"xy","n":5})"));
  std::vector<std::string> values;
  // Without the deep flag, nested containers are passed over, and null is never a leaf: six
  // elements give three values.
  EXPECT_EQ(json.getLeafValues(values, "v"), 3);
  EXPECT_THAT(values, ElementsAre("a\r\nb", "1.5", "true"));
  // The deep walk follows document order and adds the string, false and 2 from inside the
  // containers.
  EXPECT_EQ(json.getLeafValues(values, "v", true), 6);
  EXPECT_THAT(values,
              ElementsAre("a\r\nb", "1.5", "true", "[2020年7月20日20时0分0秒]", "false", "2"));
  EXPECT_EQ(json.getLeafValues(values, "s"), 2);  // a string enumerates its characters
  EXPECT_THAT(values, ElementsAre("x", "y"));
  EXPECT_EQ(json.getLeafValues(values, "n"), 0);
  EXPECT_EQ(json.getLeafValues(values, "missing.x"), 0);
  EXPECT_TRUE(values.empty());
  // At the root, v is an array and is passed over, leaving s and n.
  EXPECT_EQ(json.getLeafValues(values, "", false), 2);
  EXPECT_THAT(values, ElementsAre("xy", "5"));
}

TEST(ScriptJsonTest, GetObjectGivesAnIndependentCopy) {
  ScriptJson json;
  ASSERT_TRUE(json.parse(R"({"o":{"a":[1,{"b":"c"}],"inf":1e400},"l":["x",{"y":2}]})"));
  ScriptJson part = json.getObject("o");
  // 1e400 overflows to Infinity, which JSON cannot express, so it is written as null.
  EXPECT_EQ(part.toJson(), R"({"a":[1,{"b":"c"}],"inf":null})");
  // Changes are tried in both directions, since nested values shared with the source would show up
  // on either side.
  EXPECT_TRUE(part.setValue("a[1].b", "changed"));
  EXPECT_EQ(json.getText("o.a[1].b"), "c");
  EXPECT_TRUE(json.setValue("o.a[1].b", "again"));
  EXPECT_EQ(part.getText("a[1].b"), "changed");

  EXPECT_EQ(json.getElementObject(1, "l").toJson(), R"({"y":2})");
  EXPECT_EQ(json.getElementObject(0, "l").getText(""), "x");
  // A missing source gives an object with a null root, unlike a newly made one, which holds {}.
  for (ScriptJson missing :
       {json.getObject("nothing"), json.getObject("no.thing"), json.getElementObject(5, "l")}) {
    EXPECT_EQ(missing.toJson(), "null");
    EXPECT_EQ(missing.getType(""), ScriptJsonType::kNull);
  }
}

TEST(ScriptJsonTest, CopiesShareOneValueUntilOneIsReloaded) {
  ScriptJson first;
  ASSERT_TRUE(first.parse(R"({"a":1})"));
  // Copying shares the value, so the write through second below is visible through first.
  ScriptJson second = first;
  EXPECT_TRUE(second.setValue("b", "2"));
  EXPECT_EQ(first.toJson(), R"({"a":1,"b":"2"})");
  // Clearing empties the shared value in place, so the other copy sees it; a parse instead gives
  // its object a value of its own, as the next step shows.
  EXPECT_TRUE(first.clear());
  EXPECT_EQ(second.toJson(), "{}");

  ASSERT_TRUE(second.parse(R"({"c":3})"));
  EXPECT_EQ(first.toJson(), "{}");
  EXPECT_EQ(second.toJson(), R"({"c":3})");
  first.init();
  // Assignment drops the value first held and takes over the one second holds.
  first = second;
  EXPECT_EQ(first.getText("c"), "3");
}

TEST(ScriptJsonTest, ANewObjectHoldsAnEmptyObjectAndNoEngine) {
  const ScriptJson json;
  EXPECT_EQ(json.toJson(), "{}");
  EXPECT_EQ(json.getType(""), ScriptJsonType::kObject);
  EXPECT_EQ(json.getEngine(), nullptr);
}

TEST(ScriptJsonTest, TextsAreGbkBothWays) {
  ScriptJson json;
  // The escapes spell the same three characters as the literal expected below, so escaped and
  // plain text must read alike.
  ASSERT_TRUE(json.parse(R"({"名字":"\u673a\u5668\u4eba","thai":"\u0e01"})"));
  EXPECT_EQ(json.getText("名字"), "机器人");
  EXPECT_EQ(json.getText("thai"), "?");  // GBK cannot hold it
  EXPECT_TRUE(json.setValue("记录", "后端"));
  EXPECT_EQ(json.getText("['记录']"), "后端");
  // The substitute also appears in the JSON output, so a character outside GBK does not survive
  // writing and parsing again.
  EXPECT_EQ(json.toJson(), R"({"名字":"机器人","thai":"?","记录":"后端"})");
}

}  // namespace
}  // namespace vantor::json
