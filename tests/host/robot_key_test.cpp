#include "host/robot_key.h"

#include <gtest/gtest.h>

namespace vantor::host {
namespace {

TEST(RobotKeyTest, ReadsKeysAsText) {
  const struct {
    std::string_view text;
    std::string_view api;
    std::string_view pluginId;
  } cases[] = {
      {R"({"api":"123","plugin_id":"p"})", "123", "p"},
      {R"({"api":4096,"plugin_id":12.50})", "4096", "12.50"},
      {R"({"api":null,"plugin_id":{"a":1}})", "", ""},
      {R"({"api":[1],"plugin_id":true})", "", "true"},
      {R"(["api"])", "", ""},
      {"not json", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const RobotKey key(c.text);
    EXPECT_EQ(key.api(), c.api) << c.text;
    EXPECT_EQ(key.pluginId(), c.pluginId) << c.text;
  }
  const RobotKey full(R"({"msg_id":"m","event_id":"e","app_id":"a"})");
  EXPECT_EQ(full.msgId(), "m");
  EXPECT_EQ(full.eventId(), "e");
  EXPECT_EQ(full.appId(), "a");
}

}  // namespace
}  // namespace vantor::host
