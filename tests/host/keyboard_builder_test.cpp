/*
 * Checks the keyboard JSON built from up to several rows of buttons, comparing exact text, so key
 * order and omitted keys count as well as values. Building also writes default texts back into the
 * caller's rows. The last test goes through BeeHostApi, which takes the app id from a static
 * setting.
 */
#include "host/keyboard_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "host/bee_host_api.h"

namespace vantor::host::testing {
namespace {

constexpr const char* kDefaultButton =
    R"({"render_data":{"label":"按钮","visited_label":"按钮","style":0},)"
    R"("action":{"type":0,"permission":{"type":0},"data":"你好","enter":false}})";

TEST(KeyboardBuilderTest, OneDefaultButton) {
  KeyboardRow row0(1);
  EXPECT_EQ(buildKeyboardJson(123, row0),
            std::string(R"({"content":{"bot_appid":123,"rows":[{"buttons":[)") + kDefaultButton +
                "]}]}}");
}

// Empty rows before the last filled one become null, so later rows keep their index: a row given
// fourth comes after three nulls. Trailing empty rows are dropped, and with no filled row the
// "rows" key is left out. A null pointer counts as an empty row.
TEST(KeyboardBuilderTest, RowsNotGivenOrEmpty) {
  KeyboardRow empty;
  EXPECT_EQ(buildKeyboardJson(7, empty), R"({"content":{"bot_appid":7}})");
  KeyboardRow row1(1);
  KeyboardRow alsoEmpty;
  EXPECT_EQ(buildKeyboardJson(7, empty, &row1, &alsoEmpty),
            std::string(R"({"content":{"bot_appid":7,"rows":[null,{"buttons":[)") + kDefaultButton +
                "]}]}}");
  KeyboardRow row3(2);
  EXPECT_EQ(buildKeyboardJson(7, empty, nullptr, nullptr, &row3),
            std::string(R"({"content":{"bot_appid":7,"rows":[null,null,null,{"buttons":[)") +
                kDefaultButton + "," + kDefaultButton + "]}]}}");
}

// An empty piece is kept at the start or in the middle, but not at the end: "#a" gives two ids and
// "a#" gives one. An empty list leaves its key out.
TEST(KeyboardBuilderTest, IdListsSplitAtHash) {
  struct Case {
    const char* ids;
    const char* permission;
  };
  const Case cases[] = {
      {"a#b", R"({"type":0,"specify_user_ids":["a","b"]})"},
      {"a##b", R"({"type":0,"specify_user_ids":["a","","b"]})"},
      {"#a", R"({"type":0,"specify_user_ids":["","a"]})"},
      {"a#", R"({"type":0,"specify_user_ids":["a"]})"},
      {"", R"({"type":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids);
    KeyboardRow row(1);
    row[0].specify_user_ids = c.ids;
    const std::string json = buildKeyboardJson(1, row);
    // The comma after the permission object makes sure that nothing follows the expected keys
    // inside it.
    EXPECT_NE(json.find(std::string(R"("permission":)") + c.permission + ","), std::string::npos)
        << json;
  }
  KeyboardRow row(1);
  row[0].specify_user_ids = "u";
  row[0].specify_role_ids = "r1#r2";
  EXPECT_NE(
      buildKeyboardJson(1, row).find(
          R"("permission":{"type":0,"specify_user_ids":["u"],"specify_role_ids":["r1","r2"]})"),
      std::string::npos);
}

TEST(KeyboardBuilderTest, FieldsAndStoredBackDefaults) {
  KeyboardRow row(1);
  row[0].label = "点\"我\"";
  row[0].style = 1;
  row[0].action_type = 2;
  // Numbers are written as given, without a range check, so -3 reaches the JSON.
  row[0].permission_type = -3;
  row[0].enter = true;
  EXPECT_EQ(buildKeyboardJson(9, row),
            R"({"content":{"bot_appid":9,"rows":[{"buttons":[{"render_data":{"label":"点\"我\"",)"
            R"("visited_label":"按钮","style":1},"action":{"type":2,"permission":{"type":-3},)"
            R"("data":"你好","enter":true}}]}]}})");
  EXPECT_EQ(row[0].label, "点\"我\"");
  // These two fields were never set here; the build stored the defaults in the row itself.
  EXPECT_EQ(row[0].visited_label, "按钮");
  EXPECT_EQ(row[0].data, "你好");
}

TEST(KeyboardBuilderTest, BeeBindingWritesItsSettingAsTheAppId) {
  const BeeHostApi bee;
  const int64_t before = BeeHostApi::keyboardBotAppId();
  // The value is above 2^32, so a 32-bit step on the way would change it.
  BeeHostApi::setKeyboardBotAppId(102030405060LL);
  KeyboardRow empty;
  EXPECT_EQ(bee.buildKeyboardJson(empty), R"({"content":{"bot_appid":102030405060}})");
  // The setting is static and outlives the test, so the old value is put back; EXPECT does not
  // return early, so this line runs even after a mismatch.
  BeeHostApi::setKeyboardBotAppId(before);
}

}  // namespace
}  // namespace vantor::host::testing
