/*
 * Checks that RobotKey reads the same five fields from a JSON key as a full document parse does.
 * readRobotKeyByDocument is the reference; readRobotKeyDirect may decline a text, but what it
 * accepts must match. Most tests send their texts through expectSameAsDocument, which compares
 * both readers and RobotKey itself, using fixed, deeply nested and seeded random texts. The last
 * two tests aim at the cache behind RobotKey, first with more texts than it has entries and then
 * from many short-lived threads.
 */
#include "host/robot_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/robot_key_reader.h"

namespace vantor::host {
namespace {

// The values are matched to the fields by position, so this order has to follow RobotKeyFields.
RobotKeyFields fieldsOf(const RobotKey& key) {
  return {key.api(), key.pluginId(), key.msgId(), key.eventId(), key.appId()};
}

// The brackets make empty values and stray blanks visible in a failure message.
std::string describe(const RobotKeyFields& f) {
  return "api=[" + f.api + "] plugin_id=[" + f.pluginId + "] msg_id=[" + f.msgId + "] event_id=[" +
         f.eventId + "] app_id=[" + f.appId + "]";
}

// The direct reader either declines or gives what the document gives; so does
// RobotKey, read twice (the second time from the cache).
void expectSameAsDocument(std::string_view text, bool* direct = nullptr) {
  const RobotKeyFields reference = readRobotKeyByDocument(text);
  RobotKeyFields fields;
  // Declining is no failure here. The result goes out through the optional pointer, so a test that
  // needs the direct reader to accept must check that itself.
  const bool accepted = readRobotKeyDirect(text, fields);
  if (accepted) {
    EXPECT_EQ(fields, reference) << text << "\n direct: " << describe(fields)
                                 << "\n document: " << describe(reference);
  }
  EXPECT_EQ(fieldsOf(RobotKey(text)), reference) << text;
  EXPECT_EQ(fieldsOf(RobotKey(text)), reference) << text;
  if (direct != nullptr) {
    *direct = accepted;
  }
}

TEST(RobotKeyTest, ReadsKeysAsText) {
  // Scalars keep their spelling: 12.50 stays "12.50" and true becomes "true". Null, arrays and
  // objects read as empty, and so does every field of a text that is not an object.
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

// Texts of the forms hosts send: the direct reader must take them, and agree.
TEST(RobotKeyTest, DirectReaderTakesHostKeys) {
  // The last row passes its length, 11 + 1 + 11 = 23 bytes, because a view made from the bare
  // literal would end at the NUL and lose the second object.
  const std::string_view texts[] = {
      R"({"api":"4198400","plugin_id":"p1","msg_id":"ROBOT1.0_x","event_id":"e:1","app_id":"1020"})",
      " \t\r\n{ \"api\" : 12 , \"plugin_id\" : \"\" }\r\n",
      R"({})",
      R"({"bot":{"name":"x","list":[1,2.5,-3e-2,true,false,null,"}",["{"],{}]},"api":"7"})",
      R"({"note":"a\"b\\c\u4e2d\n","api":"8","x":{"esc\u0041":1}})",
      R"({"api":"1","api":"2","plugin_id":"p","plugin_id":{"x":1}})",
      R"({"api":null,"msg_id":[],"event_id":{},"app_id":""})",
      R"({"api":+5,"plugin_id":1.50,"msg_id":-,"event_id":1-2,"app_id":1e5})",
      R"({"API":"1","Api":"2","api ":"3"," api":"4"})",
      R"({"api":"it's","plugin_id":"a 'b' c"})",
      "{\"api\":\"\x01\x1f\",\"plugin_id\":\"tab\there\"}",
      "{\"plugin_id\":\"机器人\",\"msg_id\":\"卡片外显·新\",\"名字\":\"值\",\"api\":\"9\"}",
      std::string_view("{\"api\":\"1\"}\0{\"api\":\"2\"}", 23),
  };
  for (std::string_view text : texts) {
    bool direct = false;
    expectSameAsDocument(text, &direct);
    // Without this check a direct reader that declined everything would still pass.
    EXPECT_TRUE(direct) << text;
  }
}

// Every lenient or malformed form: whichever reader handles it, the values
// are the document's.
TEST(RobotKeyTest, OtherTextsReadAsTheDocumentReadsThem) {
  // Only agreement is required here, so the direct reader is free to decline these. The rows with
  // \x5C and \x7D put the byte values of a backslash and a closing brace right after a high byte,
  // where reading byte by byte and decoding characters first could part ways.
  const std::string_view texts[] = {
      R"({"api":"a\nb","plugin_id":"x\r\ny","msg_id":"\u0041\u0000B"})",
      R"({"a\u0070i":"5","plugin_id":"\\"})",
      R"({'api':'5','plugin_id':"6"})",
      R"({api:5,plugin_id:"6"})",
      R"({"api":"5",})",
      R"({,"api":"5"})",
      R"({"api":"5",,"plugin_id":"6"})",
      R"({"api":"5"}{"plugin_id":"6"})",
      R"([1]{"api":"5"})",
      R"({"api":"5"} x)",
      R"({"api":"5"}])",
      R"({"api":"5")",
      R"({"api":"5)",
      R"({"api":)",
      R"({"api"})",
      R"({"api" "x":1})",
      R"({:1})",
      R"({"api":1 2})",
      R"({"api":tru})",
      R"({"api":True})",
      R"({"api":NULL})",
      R"({"api":1e5e})",
      R"({"api":Infinity})",
      R"({"api":"5"x})",
      R"({"api":[1 2]})",
      R"({"api":[[1] [2]]})",
      R"({"api":[1,]})",
      R"({"api":{"a":}})",
      R"({"api":{"a" 1}})",
      R"({"api":{"a":1,}})",
      R"({"api":"x\u12"})",
      R"({"x":"\u12","api":"5"})",
      R"({"x":"\)",
      R"("api")",
      R"(123)",
      "  5 ",
      "   ",
      "\xEF\xBB\xBF{\"api\":\"5\"}",
      "{\"api\":\"\xFF\",\"plugin_id\":\"\x80\"}",
      "{\"api\":\"\x81\x5C\",\"plugin_id\":\"5\"}",
      "{\"api\":\"\x81\x7D\",\"plugin_id\":\"5\"}",
      "{\"api\":\"\x81\"}",
      "{\"api\":\"\xB0\"}",
      "{\"\xB0\":\"1\",\"api\":\"2\"}",
      "{\"api\":5\x01,\"plugin_id\":\"6\"}",
      "{\"api\":\"5\"\x0b}",
      std::string_view("{\"api\":\"5\0\"}", 12),
      R"({"api":"5","plugin_id":"6"]})",
  };
  for (std::string_view text : texts) {
    expectSameAsDocument(text);
  }
}

TEST(RobotKeyTest, DeepNestingReadsAsTheDocumentReadsIt) {
  // The nested array sits inside the outer object, so the real depth is one more than the number
  // here.
  for (int depth : {31, 32, 33, 200}) {
    const std::string text =
        R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"api":"5"})";
    expectSameAsDocument(text);
    // Agreement alone would also hold if both readers lost the field. Since api comes after the
    // nested array, finding "5" shows that the brackets were closed correctly.
    EXPECT_EQ(RobotKey(text).api(), "5");
  }
}

// Random texts from JSON pieces, many of them broken: the readers agree on
// every one, and the direct reader takes a good share.
TEST(RobotKeyTest, RandomTextsReadAsTheDocumentReadsThem) {
  // "api" is listed twice to double its chance of being picked.
  const std::string_view pieces[] = {
      "{",
      "}",
      "[",
      "]",
      ",",
      ":",
      "\"",
      "'",
      " ",
      "\r\n",
      "\\",
      "\\u0041",
      "\\n",
      "\"api\"",
      "\"api\"",
      "\"msg_id\"",
      "\"app_id\"",
      "\"x\"",
      "\"5\"",
      "\"\"",
      "12",
      "1.50",
      "-",
      "+5",
      "1e5",
      "true",
      "null",
      "nul",
      "机",
      "\x81\x5C",
      "\xFF",
      "a",
      "\"plugin_id\"",
      "\"event_id\"",
  };
  // The fixed seed gives the same texts on every run with the same standard library, so a failure
  // can be repeated. Another library may map the numbers to other pieces.
  std::mt19937 random(20261227);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  int direct = 0;
  constexpr int kTexts = 6000;
  for (int i = 0; i < kTexts; ++i) {
    std::string text;
    if (i % 2 == 0) {
      // A well-formed key with one piece put in somewhere.
      text = R"({"api":"77","plugin_id":"p","bot":{"a":[1,"x"]},"msg_id":"m","app_id":"9"})";
      // The + 1 lets the piece also land after the closing brace.
      const size_t at = random() % (text.size() + 1);
      text.insert(at, pieces[pick(random)]);
    } else {
      // The remainder is 0 to 13, so a text has 1 to 14 pieces and is never built from none.
      const int count = 1 + static_cast<int>(random() % 14);
      for (int j = 0; j < count; ++j) {
        text += pieces[pick(random)];
      }
    }
    bool accepted = false;
    expectSameAsDocument(text, &accepted);
    direct += accepted ? 1 : 0;
    // Stops at the first mismatch instead of flooding the log. The share check after the loop may
    // then fail as well, simply because few texts were counted.
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
  // More than 300 of the 6000 texts must be accepted; otherwise the comparisons would say little
  // about the direct reader.
  EXPECT_GT(direct, kTexts / 20);
}

// Texts come and go in the small cache: each read gives the text's own
// values, whatever was read before it.
TEST(RobotKeyTest, CachedTextsGiveTheirOwnValues) {
  std::vector<std::string> texts;
  // Three times as many texts as kRobotKeyCacheEntries, so they cannot all stay cached and later
  // rounds must read some of them afresh.
  for (int i = 0; i < 3 * static_cast<int>(kRobotKeyCacheEntries); ++i) {
    texts.push_back(R"({"api":")" + std::to_string(1000 + i) + R"(","msg_id":"m)" +
                    std::to_string(i) + R"("})");
  }
  // A text that is a prefix of another, and one too long to be remembered.
  texts.push_back(R"({"api":"1000","msg_id":"m0"})");
  texts.push_back(R"({"api":"1000","msg_id":"m0"} )");
  // The filler alone is kRobotKeyCacheEntryBytes long, so the whole text is longer than that.
  texts.push_back(R"({"api":"55","bot":")" + std::string(kRobotKeyCacheEntryBytes, 'x') + R"("})");
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) {
      // Round 1 runs backwards, starting with the texts read last in round 0, so hits and
      // replacements come in a different order than in rounds 0 and 2.
      const size_t at = round == 1 ? texts.size() - 1 - i : i;
      EXPECT_EQ(fieldsOf(RobotKey(texts[at])), readRobotKeyByDocument(texts[at])) << texts[at];
      EXPECT_EQ(fieldsOf(RobotKey(texts[at])), readRobotKeyByDocument(texts[at])) << texts[at];
    }
  }
}

// Threads that share some texts and not others, reading through one cache at
// once; threads end and new ones start.
TEST(RobotKeyTest, ThreadsReadKeysAndComeAndGo) {
  // The values repeat with i % 3 and i % 7, so one owner has 21 different texts, and 40 reads go
  // through them almost twice.
  const auto keyOf = [](int thread, int i) {
    return R"({"api":")" + std::to_string(i % 3) + R"(","plugin_id":"t)" + std::to_string(thread) +
           R"(","msg_id":"m)" + std::to_string(i % 7) + R"("})";
  };
  constexpr int kBatches = 25;
  constexpr int kThreadsPerBatch = 8;
  // Each batch is joined before the next starts, 200 threads in all, so new threads meet a cache
  // last used by threads that have ended.
  for (int batch = 0; batch < kBatches; ++batch) {
    std::vector<std::thread> threads;
    // Each thread counts only in its own slot and the vector is never resized, so no lock is
    // needed; the counts are read after the join.
    std::vector<int> wrong(kThreadsPerBatch, 0);
    for (int t = 0; t < kThreadsPerBatch; ++t) {
      // t is captured by value because the loop changes it while threads run. The references stay
      // valid because the batch joins its threads before these locals go away.
      threads.emplace_back([&, t] {
        // Threads 0, 2, 4 and 6 all read owner 0's texts, while 1, 3, 5 and 7 each read their own.
        // An entry mixed up between threads would show as a wrong plugin_id.
        for (int i = 0; i < 40; ++i) {
          // Half the threads share their texts.
          const int owner = t % 2 == 0 ? 0 : t;
          const std::string text = keyOf(owner, i);
          const RobotKey key(text);
          if (key.api() != std::to_string(i % 3) || key.pluginId() != "t" + std::to_string(owner) ||
              key.msgId() != "m" + std::to_string(i % 7)) {
            ++wrong[static_cast<size_t>(t)];
          }
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (int t = 0; t < kThreadsPerBatch; ++t) {
      EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "batch " << batch << " thread " << t;
    }
  }
}

}  // namespace
}  // namespace vantor::host
