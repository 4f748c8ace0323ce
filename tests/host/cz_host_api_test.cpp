/*
 * Checks that calling a CzHostApi method sends one request with the right fields in the right
 * order and hands back the host's reply. A table pairs call numbers with a field pattern and the
 * call to run, and the first two tests walk it against a simulated host, once with a registered
 * routine and once without. The later tests write out requests and field positions by hand, so
 * they do not depend on the helper that turns a pattern into expected fields. Media travel as an
 * address and a length, and the block stays with the host after the call.
 */
#include "host/cz_host_api.h"

#include <gtest/gtest.h>

#include <cstring>

#include "call_rows.h"
#include "host/cz_call_table.h"
#include "host_fixture.h"

namespace vantor::host::testing {
namespace {

// The row lambdas capture nothing, so they reach the object under test through this
// namespace-scope constant.
const CzHostApi kCz;

// Wraps one method call in a captureless lambda whose parameters supply the names key and s that
// the row's expression uses. Rows such as getBotList(key) take no samples, hence maybe_unused on
// s.
#define CZ(expr)                                                  \
  [](const std::string& key, [[maybe_unused]] const Samples& s) { \
    return observe([&] { return kCz.expr; });                     \
  }

// The cz call table, transcribed row by row.
const std::vector<CallRow> kCzRows = {
    {1, "P T A ;", 'n', CZ(logToHost(key, s.text(1)))},
    {2, "P T T T? B? C A ;", 't',
     CZ(sendGroupMessage(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {3, "P T M C A ;", 't', CZ(sendGroupVideo(key, s.text(1), s.media(1), s.active()))},
    {4, "P T M Bz? C A ;", 't',
     CZ(sendGroupVoice(key, s.text(1), s.media(1), s.flag(), s.active()))},
    {5, "P T T? i0 21xT? msg_id T? event_id T? A ;", 't',
     CZ(sendGroupMultiFieldMessage(key, s.text(1), s.text(2), s.integer(1), s.texts21(3),
                                   s.active(), s.text(24), s.text(25)))},
    {6, "P T T T C A ;", 't', CZ(sendArkCard(key, s.text(1), s.text(2), s.text(3), s.active()))},
    {7, "P T T T T T T? C A ;", 't',
     CZ(sendBigImageCard(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                         s.active()))},
    {8, "P T T T T T T? C A ;", 't',
     CZ(sendGroupCardVariant(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                             s.active()))},
    {9, "P T T A ;", 'n', CZ(buttonMessageFollowUp(key, s.text(1), s.text(2)))},
    {10, "as 2", 't',
     CZ(sendOtherMessage(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {11, "as 3", 't', CZ(sendOtherVideo(key, s.text(1), s.media(1), s.active()))},
    {12, "as 4", 't', CZ(sendOtherVoice(key, s.text(1), s.media(1), s.flag(), s.active()))},
    {13, "as 5", 't',
     CZ(sendOtherMultiFieldMessage(key, s.text(1), s.text(2), s.integer(1), s.texts21(3),
                                   s.active(), s.text(24), s.text(25)))},
    {14, "as 6", 't', CZ(sendOtherArkCard(key, s.text(1), s.text(2), s.text(3), s.active()))},
    {15, "as 7", 't',
     CZ(sendOtherBigImageCard(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                              s.active()))},
    {16, "as 7", 't',
     CZ(sendOtherCardVariant(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                             s.active()))},
    {17, "as 9", 'n', CZ(otherButtonMessageFollowUp(key, s.text(1), s.text(2)))},
    {18, "P T T C A ;", 't', CZ(sendButtonMessage(key, s.text(1), s.text(2), s.active()))},
    {19, "as 18", 't', CZ(sendOtherButtonMessage(key, s.text(1), s.text(2), s.active()))},
    {20, "P T int A ;", 't', CZ(czCall20(key, s.text(1), s.integer(1)))},
    {21, "P T A ;", 't', CZ(czCall21(key, s.text(1)))},
    {22, "P T i0 A ;", 't', CZ(czCall22(key, s.text(1), s.integer(1)))},
    {23, "P T i0 A ;", 't', CZ(czCall23(key, s.text(1), s.integer(1)))},
    {24, "M T ;", 't', CZ(czCall24(key, s.media(1), s.text(1)))},
    {25, "P ;", 't', CZ(getBotList(key))},
    {26, "P T T T int int T ;", 't',
     CZ(czCall26(key, s.text(1), s.text(2), s.text(3), s.integer(1), s.integer(2), s.text(4)))},
    {27, "P int ;", 't', CZ(czCall27(key, s.integer(1)))},
    {28, "P int ;", 't', CZ(czCall28(key, s.integer(1)))},
    {29, "P int ;", 't', CZ(czCall29(key, s.integer(1)))},
    {30, "P ;", 't', CZ(getHostRunTime(key))},
    {31, "P A ;", 't', CZ(czCall31(key))},
    {32, "P int ;", 't', CZ(czCall32(key, s.integer(1)))},
    {33, "P T ;", 't', CZ(czCall33(key, s.text(1)))},
    {34, "P ;", 't', CZ(czCall34(key))},
    {35, "P ;", 't', CZ(czCall35(key))},
    {36, "P T T T C A ;", 't',
     CZ(sendLinkArkCard(key, s.text(1), s.text(2), s.text(3), s.active()))},
};

class CzHostApiTest : public HostFixture {
 protected:
  // lastFields and joined work with the separator given here, so it has to be the one the cz calls
  // write.
  CzHostApiTest() : HostFixture(kCzSeparator) {
    for (const CallRow& row : kCzRows) {
      // Index 0 is the call number, so it can mean "no media in this row". Row 3, "P T M C A ;",
      // has its address at index 3, after the number, the plugin id and one text; row 24 begins
      // with its media, so index 1. The whole table is passed because a row like 11 only says "as
      // 3".
      if (const size_t index = mediaFieldIndex(kCzRows, row); index != 0)
        host_.takeMediaAt(row.number, index);
    }
  }
};

// Two sample sets, two replies and 36 rows make 144 calls. The size check stops the test at once
// when a row is added or dropped.
TEST_F(CzHostApiTest, EveryCallSendsItsRowAndGivesItsReplyKind) {
  ASSERT_EQ(kCzRows.size(), 36u);
  const std::string key = robotKey();
  // The two booleans differ within each set and flip between the sets, so a method that mixed up
  // its flag and active arguments would send the wrong fields.
  for (const Samples& samples : {Samples(false, true, 1), Samples(true, false, -1)}) {
    for (const char* reply : {"1", "ROBOT1.0 sent"}) {
      for (const CallRow& row : kCzRows) {
        host_.setReply(row.number, std::string(reply));
        host_.clearRequests();
        // Read right before the call, so the check below counts this call's block alone, whatever
        // earlier rows left.
        const size_t mediaBefore = host_.media().size();
        const std::string result = row.invoke(key, samples);
        SCOPED_TRACE("call " + std::to_string(row.number));
        ASSERT_EQ(host_.callCount(), 1u);
        std::vector<std::string> fields = lastFields();
        const std::vector<std::string> expected = expectedFields(kCzRows, row, samples);
        // The address changes from run to run, so it is only checked for not being "0" and then
        // overwritten with a fixed marker. That lets the whole field list be compared in one step
        // below.
        if (const size_t index = mediaFieldIndex(kCzRows, row); index != 0) {
          ASSERT_LT(index, fields.size());
          EXPECT_NE(fields[index], "0");
          fields[index] = kAnyAddress;
          ASSERT_EQ(host_.media().size(), mediaBefore + 1);
          EXPECT_EQ(host_.media().back().bytes, samples.media(1));
        }
        EXPECT_EQ(fields, expected);
        EXPECT_EQ(result, expectedResult(row, reply));
      }
    }
  }
}

// Covers two ways to have no usable routine: a key without "api", and a key whose address was not
// registered. In both cases a method must return what it returns for an empty reply.
TEST_F(CzHostApiTest, WithoutTrustedRoutineNoCallAndNoMediaBlock) {
  const Samples samples(false, true, 1);
  // Sixteen past the real routine is still a well-formed number, so this key gets through parsing
  // and is refused by the address lookup.
  const std::string untrusted = vantor::testing::robotKeyJson(
      {{"api", std::to_string(host_.routineAddress() + 16)}, {"plugin_id", "p1"}});
  for (const std::string& key : {std::string("{}"), untrusted}) {
    for (const CallRow& row : kCzRows) {
      SCOPED_TRACE("call " + std::to_string(row.number));
      EXPECT_EQ(row.invoke(key, samples), expectedResult(row, ""));
    }
  }
  // Under the leak checker a block made for a call that is not made would show.
  EXPECT_EQ(host_.callCount(), 0u);
}

// Compares whole request texts, separators included, so a missing final separator shows up here
// directly.
TEST_F(CzHostApiTest, LiteralExamples) {
  const std::string key = vantor::testing::robotKeyJson({{"api", host_.apiText()},
                                                         {"plugin_id", "p1"},
                                                         {"msg_id", "m"},
                                                         {"event_id", "e"},
                                                         {"app_id", "a"}});
  kCz.getBotList(key);
  EXPECT_EQ(host_.lastRequest(), joined({"25", "S", "p1", "S"}));
  // Empty media still take their two fields, address 0 and length 0. This call writes nothing from
  // the key.
  kCz.czCall24(key, "", "x");
  EXPECT_EQ(host_.lastRequest(), joined({"24", "S", "0", "S", "0", "S", "x", "S"}));
  // An empty text keeps its place: two separators stand next to each other between "p1" and "a".
  kCz.logToHost(key, "");
  EXPECT_EQ(host_.lastRequest(), joined({"1", "S", "p1", "S", "S", "a", "S"}));
  // The false flag is written as "0". With active true the msg_id field is sent empty although the
  // key holds "m", while event_id is still sent as "e".
  kCz.sendGroupMessage(key, "G", "hi", "", false, true);
  EXPECT_EQ(host_.lastRequest(), joined({"2", "S", "p1", "S", "G", "S", "hi", "S", "S", "0", "S",
                                         "S", "e", "S", "a", "S"}));
}

TEST_F(CzHostApiTest, RepliesPassUnchanged) {
  const std::string botList = R"({"data":[{"昵称":"机器人","APPID":"102000001"}]})";
  host_.setReply(25, botList);
  EXPECT_EQ(kCz.getBotList(robotKey()), botList);
  // A host that returns no text at all gives an empty string.
  host_.setReply(30, std::nullopt);
  EXPECT_EQ(kCz.getHostRunTime(robotKey()), "");
  host_.setReply(2, std::string("ROBOT1.0 ok"));
  EXPECT_EQ(kCz.sendGroupMessage(robotKey(), "G", "hi"), "ROBOT1.0 ok");
}

TEST_F(CzHostApiTest, OptionalFlagAndIntegers) {
  const std::string key = robotKey();
  // Empty media still fill indexes 3 and 4, so the flag is at index 5. This call writes its flag
  // as a Chinese character, unlike call 2, which writes "0" or "1".
  kCz.sendGroupVoice(key, "G", "");
  EXPECT_EQ(lastFields()[5], "假");
  kCz.sendGroupVoice(key, "G", "", true);
  EXPECT_EQ(lastFields()[5], "真");
  kCz.czCall22(key, "x");
  EXPECT_EQ(lastFields()[3], "0");
  kCz.czCall22(key, "x", -5);
  EXPECT_EQ(lastFields()[3], "-5");
  // A key without app_id still writes the field, empty, and the final separator.
  const std::string noAppId = vantor::testing::robotKeyJson({{"api", host_.apiText()}});
  kCz.czCall21(noAppId, "x");
  EXPECT_EQ(host_.lastRequest(), joined({"21", "S", "S", "x", "S", "S"}));
}

TEST_F(CzHostApiTest, MediaBlockBelongsToTheHostAfterTheCall) {
  // The explicit length keeps the zero byte and the "b" behind it; without it the string would end
  // after "a".
  const std::string video("a\0b", 3);
  kCz.sendGroupVideo(robotKey(), "G", video);
  const std::vector<std::string> fields = lastFields();
  EXPECT_EQ(fields[4], "3");
  const auto address = static_cast<uintptr_t>(std::stoull(fields[3]));
  ASSERT_NE(address, 0u);
  // Still readable after the call; the simulated host releases it when it goes.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(address), video.data(), 3), 0);
  // Empty media make no block.
  kCz.sendGroupVideo(robotKey(), "G", "");
  EXPECT_EQ(lastFields()[3], "0");
  EXPECT_EQ(lastFields()[4], "0");
  EXPECT_EQ(host_.media().size(), 1u);
}

// Pins all 32 positions: number, plugin id, two texts, integer, 21 texts at 5 to 25, then msg_id,
// text, event_id, text, app_id and the empty piece after the final separator. The active argument
// comes before the last two texts in the call, yet it governs field 26, which is filled here
// because active is false.
TEST_F(CzHostApiTest, MultiFieldMessageOrder) {
  const Samples samples(false, false, 1);
  kCz.sendGroupMultiFieldMessage(robotKey(), "t1", "t2", 7, samples.texts21(3), false, "t24",
                                 "t25");
  const std::vector<std::string> fields = lastFields();
  ASSERT_EQ(fields.size(), 32u);
  EXPECT_EQ(fields[2], "t1");
  EXPECT_EQ(fields[3], "t2");
  EXPECT_EQ(fields[4], "7");
  EXPECT_EQ(fields[5], "t3");
  EXPECT_EQ(fields[25], "t23");
  EXPECT_EQ(fields[26], kMsgId);
  EXPECT_EQ(fields[27], "t24");
  EXPECT_EQ(fields[28], kEventId);
  EXPECT_EQ(fields[29], "t25");
  EXPECT_EQ(fields[30], kAppId);
  EXPECT_EQ(fields[31], "");
}

// Taking out the inner separator brings "%@#che" and "ng#@%" together into a new one, which must
// go too, leaving "abc". A separator left in the text would push the address and length away from
// the positions where the host looks for them.
TEST_F(CzHostApiTest, SeparatorInTextsCannotShiftLaterFields) {
  const std::string text = "a" + separator_ + "b%@#che" + separator_ + "ng#@%c";
  kCz.sendGroupVideo(robotKey(), text, "xyz");
  const std::vector<std::string> fields = lastFields();
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[2], "abc");
  EXPECT_EQ(fields[4], "3");
  EXPECT_EQ(fields[5], kMsgId);
  ASSERT_EQ(host_.media().size(), 1u);
  EXPECT_EQ(host_.media().back().bytes, "xyz");
}

}  // namespace
}  // namespace vantor::host::testing
