/*
 * Checks the life of a JSON document from an empty handle through create, parse, failure, free and
 * move, and where the host variant departs from the plain one. Text goes in through parse, is read
 * back by path or key, and is written out again with toJson, so a wrong tree shows up as a wrong
 * string. The host variant differs in two visible ways: an escaped newline reads as CR LF, and its
 * root node is marked.
 */
#include "json/json_document.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "json/json_node.h"

namespace vantor::json {
namespace {

TEST(JsonDocumentTest, NewDocumentHoldsNoTreeAndReadsEmpty) {
  JsonDocument document;
  EXPECT_FALSE(document.hasNode());
  EXPECT_EQ(document.getText("a"), "");
  EXPECT_EQ(document.getCount(), 0);
  EXPECT_EQ(document.getType(), JsonType::kNone);
  EXPECT_EQ(document.toJson(), "");
}

TEST(JsonDocumentTest, CreateWithoutTextSucceedsAndReplacesTheTree) {
  JsonDocument document;
  ASSERT_TRUE(document.parse("{\"a\":1,\"b\":2}"));
  JsonParseResult result = JsonParseResult::kBadValue;  // a stale value must not matter
  EXPECT_TRUE(document.create());
  EXPECT_EQ(document.getCount(), 0);
  EXPECT_EQ(document.toJson(), "{}");
  // An empty text is not the same as no text: create() gives an empty object, while create("")
  // fails with kBadInput and leaves the earlier {} in place.
  EXPECT_FALSE(document.create("", kJsonDecodeUnicode, &result));
  EXPECT_EQ(result, JsonParseResult::kBadInput);
  EXPECT_EQ(document.toJson(), "{}");
}

TEST(JsonDocumentTest, ParseReportsResultAndPosition) {
  JsonDocument document;
  JsonParseResult result = JsonParseResult::kOk;
  int32_t position = 0;
  EXPECT_FALSE(document.parse("{'a':1", kJsonDecodeUnicode, &result, &position));
  EXPECT_EQ(result, JsonParseResult::kUnclosed);
  // The input has six characters, so position 7 is one past its end, counted from 1. A successful
  // parse sets the position back to 0.
  EXPECT_EQ(position, 7);
  EXPECT_EQ(document.getText("a"), "");
  EXPECT_TRUE(document.parse("{\"a\":\"x\"}", kJsonDecodeUnicode, &result, &position));
  EXPECT_EQ(result, JsonParseResult::kOk);
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(document.parse("{\"b\":2}"));
  EXPECT_EQ(document.toJson(), "{\"b\":2}");
}

TEST(JsonDocumentTest, GbkUtf8AndUtf16ParsesGiveEqualTrees) {
  JsonDocument gbk;
  JsonDocument utf8;
  JsonDocument utf16;
  ASSERT_TRUE(gbk.parse("{\"名\":\"记录\"}"));
  // The bytes are spelled out so that this input stays UTF-8 whatever charset the compiler uses
  // for narrow literals. The plain literals must reach parse as GBK.
  ASSERT_TRUE(utf8.parseUtf8("{\"\xE5\x90\x8D\":\"\xE8\xAE\xB0\xE5\xBD\x95\"}"));
  ASSERT_TRUE(utf16.parseW(u"{\"名\":\"记录\"}"));
  EXPECT_EQ(gbk.toJsonW(), utf8.toJsonW());
  EXPECT_EQ(gbk.toJsonW(), utf16.toJsonW());
  EXPECT_EQ(gbk.getText("名"), "记录");
}

TEST(JsonDocumentTest, FreeTreeTwiceThenParseMakesANewRoot) {
  JsonDocument document;
  ASSERT_TRUE(document.create("[1]"));
  document.freeTree();
  document.freeTree();
  EXPECT_FALSE(document.hasNode());
  EXPECT_TRUE(document.parse("{\"a\":1}"));
  EXPECT_EQ(document.getInt("a"), 1);
}

TEST(JsonDocumentTest, MoveLeavesOneOwner) {
  JsonDocument first;
  ASSERT_TRUE(first.parse("{\"a\":1}"));
  JsonDocument second(std::move(first));
  EXPECT_FALSE(first.hasNode());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(second.getInt("a"), 1);
  JsonDocument third;
  // Gives the target a tree of its own, so the move assignment has something to replace.
  ASSERT_TRUE(third.create());
  third = std::move(second);
  EXPECT_EQ(third.getInt("a"), 1);
}

TEST(HostJsonDocumentTest, RobotKeyReadsWithCrLfNewlines) {
  const std::string robotKey =
      "{\"api\":\"4198400\",\"plugin_id\":\"p1\",\"msg_id\":\"m\\nx\",\"event_id\":12,"
      "\"app_id\":\"10203\",\"名称\":\"机器人\"}";
  HostJsonDocument host;
  ASSERT_TRUE(host.parse(robotKey));
  EXPECT_EQ(host.getText("api"), "4198400");
  EXPECT_EQ(host.getText("event_id"), "12");
  EXPECT_EQ(host.getInt64("api"), 4198400);
  // The JSON text holds a backslash and an n, which the host variant decodes to CR LF and the
  // plain document below to a single LF.
  EXPECT_EQ(host.getText("msg_id"), "m\r\nx");
  EXPECT_EQ(host.getText("名称"), "机器人");
  EXPECT_EQ(host.getText("missing"), "");

  JsonDocument main;
  ASSERT_TRUE(main.parse(robotKey));
  EXPECT_EQ(main.getText("msg_id"), "m\nx");

  // Handles of the host variant parse by the host rule too.
  HostJsonNodeRef member = host.nodeAt("extra");
  // "extra" is not in the parsed text; setJson with an empty path through its handle makes the
  // member appear in the host tree.
  ASSERT_TRUE(member.setJson("", "[\"a\\nb\"]"));
  EXPECT_EQ(host.getText("extra[0]"), "a\r\nb");
}

TEST(HostJsonDocumentTest, RootIsMarkedAndMembersAreNot) {
  HostJsonDocument host;
  ASSERT_TRUE(host.parse("{\"a\":{\"b\":1}}"));
  EXPECT_TRUE(isRootNode(host.getNode()));
  EXPECT_FALSE(isRootNode(host.nodeAt("a").getNode()));
  EXPECT_FALSE(isRootNode(host.nodeAt("a.b").getNode()));
  ASSERT_TRUE(host.parse("5", kJsonDecodeUnicode));
  EXPECT_TRUE(isRootNode(host.getNode()));  // a parse keeps the root itself

  JsonDocument main;
  ASSERT_TRUE(main.create());
  EXPECT_FALSE(isRootNode(main.getNode()));
}

TEST(HostJsonDocumentTest, NotJsonLeavesEveryKeyEmpty) {
  HostJsonDocument host;
  EXPECT_FALSE(host.parse("not json"));
  EXPECT_EQ(host.getText("api"), "");
  EXPECT_EQ(host.getCount(), 0);
}

TEST(JsonDocumentTest, DocumentsOnSeveralThreadsShareNothing) {
  std::vector<std::string> written(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < written.size(); ++t) {
    threads.emplace_back([&written, t] {
      for (int round = 0; round < 50; ++round) {
        HostJsonDocument document;
        document.parse("{\"名\":\"记录\",\"n\":[1,2.5,true]}");
        document.setInt("t", static_cast<int32_t>(t));
        // Threads write only their own slot, and the vector is sized before they start, so no lock
        // is needed. The main thread reads the slots after the joins.
        written[t] = document.toJson();
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (size_t t = 0; t < written.size(); ++t) {
    EXPECT_EQ(written[t], "{\"名\":\"记录\",\"n\":[1,2.5,true],\"t\":" + std::to_string(t) + "}");
  }
}

}  // namespace
}  // namespace vantor::json
