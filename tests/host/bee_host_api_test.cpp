/*
 * Checks the Bee binding against a hand-written table with one row per call number. A row's lambda
 * makes the call with sample arguments, the fixture's host_ records the request, and its fields
 * are compared with those expectedFields() builds from the row, while the value given back is
 * compared with expectedResult(). The later tests pin literal requests, defaults and reply
 * parsing, which the rows cannot show because they pass optional arguments explicitly. Replies and
 * recorded requests both live in host_, so where a reply matters it must be set before the call is
 * made.
 */
#include "host/bee_host_api.h"

#include <gtest/gtest.h>

#include "call_rows.h"
#include "host/bee_call_table.h"
#include "host_fixture.h"

namespace vantor::host::testing {
namespace {

// Lives at namespace scope so that the captureless lambdas made by BEE can use it.
const BeeHostApi kBee;

// Turns one binding call into a CallRow::invoke. The expression may use key and s, the lambda's
// parameter names, and may go on to read a field of the result, as row 5 does with guildId.
// observe() maps void, bool and text results to a string, which lets rows of different reply kinds
// share one function type.
#define BEE(expr)                                                 \
  [](const std::string& key, [[maybe_unused]] const Samples& s) { \
    return observe([&] { return kBee.expr; });                    \
  }

// The Bee call table, transcribed row by row.
const std::vector<CallRow> kBeeRows = {
    {1, "P T ;", 'n', BEE(logToHost(key, s.text(1)))},
    {2, "P T T T? B? C ;", 'n',
     BEE(beeCall2(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {3, "P T T T? B? C ;", 'n',
     BEE(beeCall3(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {4, "P", 'n', BEE(beeCall4(key))},
    {5, "P T", 'r', BEE(getGuildInfo(key, s.text(1)).guildId)},
    {6, "P T", 't', BEE(beeCall6(key, s.text(1)))},
    {7, "P T", 'r', BEE(getChannelInfo(key, s.text(1)).channelId)},
    {8, "P T T int int int int i0", 'o',
     BEE(beeCall8(key, s.text(1), s.text(2), s.integer(1), s.integer(2), s.integer(3), s.integer(4),
                  s.integer(5)))},
    {9, "P T", 't', BEE(beeCall9(key, s.text(1)))},
    {10, "P T T", 'r', BEE(getMemberInfo(key, s.text(1), s.text(2)).userName)},
    {11, "P T T? i-1 i-1", 'o',
     BEE(beeCall11(key, s.text(1), s.text(2), s.integer(1), s.integer(2)))},
    {12, "P T", 'o', BEE(beeCall12(key, s.text(1)))},
    {13, "P T T i0 B?", 'o', BEE(beeCall13(key, s.text(1), s.text(2), s.integer(1), s.flag()))},
    {14, "P T", 't', BEE(beeCall14(key, s.text(1)))},
    {15, "P T T i-1 B?", 't', BEE(beeCall15(key, s.text(1), s.text(2), s.integer(1), s.flag()))},
    {16, "P T T T? i-1 T?", 'n',
     BEE(beeCall16(key, s.text(1), s.text(2), s.text(3), s.integer(1), s.text(4)))},
    {17, "P T T", 'o', BEE(beeCall17(key, s.text(1), s.text(2)))},
    {18, "P T T", 'o', BEE(beeCall18(key, s.text(1), s.text(2)))},
    {19, "P T T", 'o', BEE(beeCall19(key, s.text(1), s.text(2)))},
    {20, "P T T T", 'o', BEE(beeCall20(key, s.text(1), s.text(2), s.text(3)))},
    {21, "P T T", 'n', BEE(beeCall21(key, s.text(1), s.text(2)))},
    {22, "P T T T", 'n', BEE(beeCall22(key, s.text(1), s.text(2), s.text(3)))},
    {23, "P T T T", 'n', BEE(beeCall23(key, s.text(1), s.text(2), s.text(3)))},
    {24, "P T T B?", 'n', BEE(beeCall24(key, s.text(1), s.text(2), s.flag()))},
    {25, "P T T T T? C ;", 't',
     BEE(beeCall25(key, s.text(1), s.text(2), s.text(3), s.text(4), s.active()))},
    {26, "P T T T T T? C ;", 't',
     BEE(beeCall26(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.active()))},
    {27, "P T T C ;", 't', BEE(beeCall27(key, s.text(1), s.text(2), s.active()))},
    {28, "P T T T T T T? C ;", 't',
     BEE(beeCall28(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                   s.active()))},
    {29, "P T T int", 'n', BEE(beeCall29(key, s.text(1), s.text(2), s.integer(1)))},
    {30, "P T int", 'n', BEE(beeCall30(key, s.text(1), s.integer(1)))},
    {31, "none", 't', BEE(getBotUserId(key))},
    {32, "P", 'r', BEE(getBotUser(key).userId)},
    {33, "P T T T? B? C ;", 't',
     BEE(beeCall33(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {34, "P T T T? B? C ;", 't',
     BEE(sendGroupMessage(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {35, "P T T B? C ;", 't', BEE(sendGroupVideo(key, s.text(1), s.text(2), s.flag(), s.active()))},
    {36, "P T T B? C ;", 't', BEE(sendGroupVoice(key, s.text(1), s.text(2), s.flag(), s.active()))},
    {37, "P", 'r', BEE(getHostFrameworkInfo(key).name)},
    {38, "P T T? i0 21xT? msg_id T? event_id T? ;", 't',
     BEE(sendGroupMultiFieldMessage(key, s.text(1), s.text(2), s.integer(1), s.texts21(3),
                                    s.active(), s.text(24), s.text(25)))},
    {39, "P T T T C ;", 't', BEE(sendArkCard(key, s.text(1), s.text(2), s.text(3), s.active()))},
    {40, "P T", 't', BEE(beeCall40(key, s.text(1)))},
    {41, "P T T T T T T? C ;", 't',
     BEE(sendBigImageCard(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                          s.active()))},
    {42, "P T T T T T T? C ;", 't',
     BEE(sendGroupCardVariant(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                              s.active()))},
    {43, "P T T T T T T? C ;", 't',
     BEE(beeCall43(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                   s.active()))},
    {44, "P T T T T T T? C ;", 't',
     BEE(beeCall44(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                   s.active()))},
    {45, "T ;", 't', BEE(beeCall45(key, s.text(1)))},
    {46, "P T int ;", 't', BEE(beeCall46(key, s.text(1), s.integer(1)))},
    {47, "as 38", 't',
     BEE(beeCall47(key, s.text(1), s.text(2), s.integer(1), s.texts21(3), s.active(), s.text(24),
                   s.text(25)))},
    {48, "none", 't', BEE(getBotAppId(key))},
    {49, "P T i0", 't', BEE(beeCall49(key, s.text(1), s.integer(1)))},
    {50, "P T i0", 't', BEE(beeCall50(key, s.text(1), s.integer(1)))},
    {51, "P T T", 'n', BEE(buttonMessageFollowUp(key, s.text(1), s.text(2)))},
    {52, "as 34", 't',
     BEE(sendOtherMessage(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {53, "as 35", 't', BEE(sendOtherVideo(key, s.text(1), s.text(2), s.flag(), s.active()))},
    {54, "as 36", 't', BEE(sendOtherVoice(key, s.text(1), s.text(2), s.flag(), s.active()))},
    {55, "as 38", 't',
     BEE(sendOtherMultiFieldMessage(key, s.text(1), s.text(2), s.integer(1), s.texts21(3),
                                    s.active(), s.text(24), s.text(25)))},
    {56, "as 39", 't', BEE(sendOtherArkCard(key, s.text(1), s.text(2), s.text(3), s.active()))},
    {57, "as 41", 't',
     BEE(sendOtherBigImageCard(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5),
                               s.text(6), s.active()))},
    {58, "as 41", 't',
     BEE(sendOtherCardVariant(key, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                              s.active()))},
    {59, "P T T", 'n', BEE(otherButtonMessageFollowUp(key, s.text(1), s.text(2)))},
    {60, "as 34", 't', BEE(beeCall60(key, s.text(1), s.text(2), s.text(3), s.flag(), s.active()))},
    {61, "P T T T T", 'n', BEE(beeCall61(key, s.text(1), s.text(2), s.text(3), s.text(4)))},
    {62, "P T T T T", 'n', BEE(beeCall62(key, s.text(1), s.text(2), s.text(3), s.text(4)))},
    {63, "P T T T T", 't', BEE(beeCall63(key, s.text(1), s.text(2), s.text(3), s.text(4)))},
    {64, "P i0", 't', BEE(beeCall64(key, s.integer(1)))},
    {65, "P T T C ;", 't', BEE(sendButtonMessage(key, s.text(1), s.text(2), s.active()))},
    {66, "P T T C ;", 't', BEE(sendOtherButtonMessage(key, s.text(1), s.text(2), s.active()))},
};

class BeeHostApiTest : public HostFixture {
 protected:
  BeeHostApiTest() : HostFixture(kBeeSeparator) {}
};

// Makes 2 sample sets x 2 replies x 66 rows = 264 calls. The sample sets differ in activeMessage,
// flag and sign, so a method that sends a constant in place of one of these fails in at least one
// pass. The reply "1" makes the ok rows true and the other text makes them false, while text rows
// must hand back either one unchanged.
TEST_F(BeeHostApiTest, EveryCallSendsItsRowAndGivesItsReplyKind) {
  // The loops below only visit rows that exist, so a row lost from the table would otherwise go
  // unnoticed.
  ASSERT_EQ(kBeeRows.size(), 66u);
  const std::string key = robotKey();
  for (const Samples& samples : {Samples(false, true, 1), Samples(true, false, -1)}) {
    for (const char* reply : {"1", "ROBOT1.0 sent"}) {
      for (const CallRow& row : kBeeRows) {
        host_.setReply(row.number, std::string(reply));
        // Without this the count checked below would include the calls of earlier rows.
        host_.clearRequests();
        const std::string result = row.invoke(key, samples);
        SCOPED_TRACE("call " + std::to_string(row.number));
        // Stops the test here, because lastFields() describes this row only if its call was the
        // one recorded.
        ASSERT_EQ(host_.callCount(), 1u);
        // Row 2, "P T T T? B? C ;", gives 2, p1, t1, t2, t3, 1, m1, e1 and an empty last field for
        // the first sample set. For the second set the flag becomes 0 and m1 becomes empty, while
        // e1 stays.
        EXPECT_EQ(lastFields(), expectedFields(kBeeRows, row, samples));
        EXPECT_EQ(result, expectedResult(row, reply));
      }
    }
  }
}

// With a key that has no "api" entry, every method must return what it would for an empty reply:
// empty text, false, or a record whose first field is empty.
TEST_F(BeeHostApiTest, WithoutTrustedRoutineNoCallIsMade) {
  const Samples samples(false, true, 1);
  const std::string withoutApi = vantor::testing::robotKeyJson({{"plugin_id", "p1"}});
  for (const CallRow& row : kBeeRows) {
    // A reply of "1" is kept ready so that a call that did get through would show up as true in an
    // ok row or as "1" in a text row.
    host_.setReply(row.number, std::string("1"));
    SCOPED_TRACE("call " + std::to_string(row.number));
    EXPECT_EQ(row.invoke(withoutApi, samples), expectedResult(row, ""));
  }
  // Requests are not cleared inside the loop, so this covers all rows together. It is also the
  // check that counts for rows without a result, whose outcome looks the same whether or not a
  // call was made.
  EXPECT_EQ(host_.callCount(), 0u);
}

// Spells out row 34 literally, independent of the row notation. Two S entries in a row enclose an
// empty field, and the S at the end is the row's final separator.
TEST_F(BeeHostApiTest, GroupMessageExample) {
  const std::string key = vantor::testing::robotKeyJson(
      {{"api", host_.apiText()}, {"plugin_id", "p1"}, {"msg_id", "m"}, {"event_id", "e"}});
  // The empty picture keeps its place between "hi" and the flag, so the fields after it do not
  // shift.
  kBee.sendGroupMessage(key, "G", "hi", "", false, false);
  EXPECT_EQ(host_.lastRequest(),
            joined({"34", "S", "p1", "S", "G", "S", "hi", "S", "S", "0", "S", "m", "S", "e", "S"}));
  // activeMessage empties the message id but leaves its field in place, and the event id is still
  // sent.
  kBee.sendGroupMessage(key, "G", "hi", "", false, true);
  EXPECT_EQ(host_.lastRequest(),
            joined({"34", "S", "p1", "S", "G", "S", "hi", "S", "S", "0", "S", "S", "e", "S"}));
  // Picture, flag and activeMessage omitted.
  kBee.sendGroupMessage(key, "G", "hi");
  EXPECT_EQ(host_.lastRequest(),
            joined({"34", "S", "p1", "S", "G", "S", "hi", "S", "S", "0", "S", "m", "S", "e", "S"}));
}

// Covers the shortest requests, where it matters whether a field is absent or present but empty.
TEST_F(BeeHostApiTest, BareAndShortRequests) {
  const std::string noPluginId = vantor::testing::robotKeyJson({{"api", host_.apiText()}});
  // Calls 31 and 48 take no fields, so the request is the bare number with no separator after it.
  kBee.getBotUserId(noPluginId);
  EXPECT_EQ(host_.lastRequest(), "31");
  kBee.getBotAppId(noPluginId);
  EXPECT_EQ(host_.lastRequest(), "48");
  // Row 45 has no P, so the plugin id stays out of the request although this key has one. The two
  // separators are the one before the empty text and the final one.
  kBee.beeCall45(robotKey(), "");
  EXPECT_EQ(host_.lastRequest(), joined({"45", "S", "S"}));
  // Row 4 does have a P. A key without a plugin id therefore still sends the field, empty, after
  // its separator.
  kBee.beeCall4(noPluginId);
  EXPECT_EQ(host_.lastRequest(), joined({"4", "S"}));
}

// Defaults are sent as ordinary fields rather than left out. They follow the row notation: i-1
// sends -1, i0 sends 0, B? sends 0 and T? sends an empty text.
TEST_F(BeeHostApiTest, OmittedOptionalArgumentsTakeTheirDefaults) {
  const std::string key = robotKey();
  kBee.beeCall11(key, "x");
  EXPECT_EQ(host_.lastRequest(), joined({"11", "S", "p1", "S", "x", "S", "S", "-1", "S", "-1"}));
  // Four of the five integers are given, and the missing last one is sent as 0. The -2 shows that
  // a negative argument is passed on as it is and not taken for an omitted one.
  kBee.beeCall8(key, "a", "b", 1, -2, 3, 4);
  EXPECT_EQ(host_.lastRequest(), joined({"8", "S", "p1", "S", "a", "S", "b", "S", "1", "S", "-2",
                                         "S", "3", "S", "4", "S", "0"}));
  kBee.beeCall13(key, "a", "b");
  EXPECT_EQ(lastFields().back(), "0");
  // The braces hold the integer's place so that the flag after it can be given. Row 13 has no
  // final separator, which makes the flag the last field.
  kBee.beeCall13(key, "a", "b", {}, true);
  EXPECT_EQ(lastFields().back(), "1");
  // Field 4 is the integer: 0 is the call number, 1 the plugin id, 2 and 3 the texts.
  kBee.beeCall15(key, "a", "b");
  EXPECT_EQ(lastFields()[4], "-1");
  kBee.beeCall64(key);
  EXPECT_EQ(host_.lastRequest(), joined({"64", "S", "p1", "S", "0"}));
}

// Checks the longest layout by position, following row 38, with the middle arguments left at their
// empty values.
TEST_F(BeeHostApiTest, MultiFieldMessageWithActiveMessage) {
  kBee.sendGroupMultiFieldMessage(robotKey(), "first", {}, {}, {}, true, "after-msg",
                                  "after-event");
  const std::vector<std::string> fields = lastFields();
  // The call number, plugin id, two texts and integer fill 0 to 4, the twenty-one texts 5 to 25,
  // the two ids with a text after each 26 to 29, and the final separator adds an empty field 30.
  ASSERT_EQ(fields.size(), 31u);
  EXPECT_EQ(fields[4], "0");
  // The message id is emptied by activeMessage, yet the text that follows it at 27 is still sent.
  EXPECT_EQ(fields[26], "");
  EXPECT_EQ(fields[27], "after-msg");
  EXPECT_EQ(fields[28], kEventId);
  EXPECT_EQ(fields[29], "after-event");
  EXPECT_EQ(fields[30], "");
}

// An ok call compares the whole reply with "1". The cases "1 " and "01" would pass if the reply
// were trimmed or parsed as a number, and a null reply counts as false just like an empty one.
TEST_F(BeeHostApiTest, OkReplyIsExactlyOne) {
  const std::string key = robotKey();
  for (const auto& [reply, expected] :
       std::vector<std::pair<std::optional<std::string>, bool>>{{"1", true},
                                                                {"1 ", false},
                                                                {"01", false},
                                                                {"true", false},
                                                                {"", false},
                                                                {std::nullopt, false}}) {
    host_.setReply(12, reply);
    // The placeholder tells the null case apart from the empty one in a failure message.
    EXPECT_EQ(kBee.beeCall12(key, "x"), expected) << reply.value_or("<null>");
  }
}

}  // namespace
}  // namespace vantor::host::testing
