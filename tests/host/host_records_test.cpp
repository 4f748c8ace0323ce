/*
 * Checks how JSON replies from the host become plain records for guilds, channels, members, bot
 * users and the host framework. Most tests feed reply texts straight to the parsing functions; the
 * last one goes through BeeHostApi and a simulated host, which ties each record to its call
 * number. Parsing does not report errors: a missing or unusable value becomes an empty string or
 * 0.
 */
#include "host/host_records.h"

#include <gtest/gtest.h>

#include <string>

#include "host/bee_host_api.h"
#include "host_fixture.h"

namespace vantor::host::testing {
namespace {

// The result is the date, a space and the clock, and the space is there even when both parts are
// empty. The clock is kept only if a plus offset follows it: "2021-01-01T10:00:00+08:00" gives
// both parts, while the same time with "Z" or "-05:00" gives "2021-01-01 ". A lower-case "t" gives
// neither part.
TEST(HostRecordsTest, JoinedAtKeepsDateAndClockOfTheOffsetForm) {
  struct Case {
    const char* reply;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"joined_at":"2021-01-01T10:00:00+08:00"})", "2021-01-01 10:00:00"},
      {R"({"joined_at":"2021-01-01T10:00:00Z"})", "2021-01-01 "},
      {R"({"joined_at":"2021-01-01T10:00:00-05:00"})", "2021-01-01 "},
      {R"({"joined_at":"2021-01-01t10:00:00+08:00"})", " "},
      {R"({})", " "},
      {"", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(guildInfoFromReply(c.reply).joinedAt, c.expected);
    EXPECT_EQ(memberInfoFromReply(c.reply).joinedAt, c.expected);
  }
}

// The hash stands only between roles, so a single role has none. Numbers are joined as their text,
// and a value that is not an array counts as no roles.
TEST(HostRecordsTest, RolesAreJoinedByHash) {
  struct Case {
    const char* reply;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"roles":["1","2","5"]})", "1#2#5"},
      {R"({"roles":["7"]})", "7"},
      {R"({"roles":[]})", ""},
      {R"({})", ""},
      {R"({"roles":[11,12]})", "11#12"},
      {R"({"roles":"1"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(memberInfoFromReply(c.reply).roles, c.expected);
  }
}

// Reading stops at the first character that does not belong to the integer, so 12.7 gives 12 and
// "-3x" gives -3. A value past 32 bits wraps: 4294967297 is 2^32 + 1 and gives 1.
TEST(HostRecordsTest, IntegerFieldsReadTheirTextAsADecimalInteger) {
  struct Case {
    const char* reply;
    int32_t expected;
  };
  const Case cases[] = {
      {R"({"member_count":"12"})", 12},
      {R"({"member_count":12})", 12},
      {R"({"member_count":12.7})", 12},
      {R"({"member_count":"-3x"})", -3},
      {R"({"member_count":"１２"})", 12},
      {R"({"member_count":4294967297})", 1},
      {R"({"member_count":"abc"})", 0},
      {R"({"member_count":{"a":1}})", 0},
      {R"({})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(guildInfoFromReply(c.reply).memberCount, c.expected);
  }
}

TEST(HostRecordsTest, EveryFieldComesFromItsKey) {
  // The line break in the description is a JSON escape, since the raw literal leaves it undecoded.
  // After parsing, the lone newline is turned into a carriage return and newline.
  const GuildInfo guild = guildInfoFromReply(
      R"({"id":"g1","name":"公会","icon":"i","owner_id":"o","joined_at":"2021-02-03T04:05:06+00:00",)"
      R"("member_count":5,"max_members":"50","description":"a\nb"})");
  EXPECT_EQ(guild.guildId, "g1");
  EXPECT_EQ(guild.name, "公会");
  EXPECT_EQ(guild.icon, "i");
  EXPECT_EQ(guild.ownerId, "o");
  EXPECT_EQ(guild.joinedAt, "2021-02-03 04:05:06");
  EXPECT_EQ(guild.memberCount, 5);
  EXPECT_EQ(guild.memberLimit, 50);
  EXPECT_EQ(guild.description, "a\r\nb");

  const ChannelInfo channel = channelInfoFromReply(
      R"({"id":"c","name":"n","type":4,"sub_type":1,"parent_id":"p","owner_id":"o",)"
      R"("private_type":2,"speak_permission":3,"application_id":"77"})");
  EXPECT_EQ(channel.channelId, "c");
  EXPECT_EQ(channel.name, "n");
  EXPECT_EQ(channel.type, 4);
  EXPECT_EQ(channel.subType, 1);
  EXPECT_EQ(channel.parentId, "p");
  EXPECT_EQ(channel.ownerId, "o");
  EXPECT_EQ(channel.privateType, 2);
  EXPECT_EQ(channel.speakPermission, 3);
  EXPECT_EQ(channel.applicationId, 77);

  // The user name and avatar come from the nested "user" object; the top-level "name" is there to
  // prove that it is not picked up.
  const MemberInfo member = memberInfoFromReply(
      R"({"user":{"name":"u","avatar":"a"},"nick":"k","roles":["r"],"name":"not this"})");
  EXPECT_EQ(member.userName, "u");
  EXPECT_EQ(member.nickname, "k");
  EXPECT_EQ(member.avatar, "a");
  EXPECT_EQ(member.roles, "r");

  // A boolean in a text field becomes its JSON spelling, here "true".
  const BotUserInfo bot = botUserInfoFromReply(R"({"username":"b","avatar":"v","id":true})");
  EXPECT_EQ(bot.userName, "b");
  EXPECT_EQ(bot.avatar, "v");
  EXPECT_EQ(bot.userId, "true");

  // Several keys differ from the field names: "ver", "send" and "receive" fill version, sent and
  // received. "time" is left out on purpose and must come back empty.
  const HostFrameworkInfo framework = hostFrameworkInfoFromReply(
      R"({"name":"Bee","ver":"1.2","send":"3","receive":"4","type":"t"})");
  EXPECT_EQ(framework.name, "Bee");
  EXPECT_EQ(framework.version, "1.2");
  EXPECT_EQ(framework.sent, "3");
  EXPECT_EQ(framework.received, "4");
  EXPECT_EQ(framework.time, "");
  EXPECT_EQ(framework.type, "t");
}

// Covers empty text, text that is not JSON, an array where an object is expected, and JSON that
// breaks off. None may throw or leave a field unset.
TEST(HostRecordsTest, UnusableRepliesGiveEmptyRecords) {
  for (const char* reply : {"", "not json", "[1,2]", "{\"id\":"}) {
    SCOPED_TRACE(reply);
    const BotUserInfo bot = botUserInfoFromReply(reply);
    EXPECT_EQ(bot.userName, "");
    EXPECT_EQ(bot.avatar, "");
    EXPECT_EQ(bot.userId, "");
    const ChannelInfo channel = channelInfoFromReply(reply);
    EXPECT_EQ(channel.channelId, "");
    EXPECT_EQ(channel.applicationId, 0);
  }
}

class BeeRecordCallTest : public HostFixture {
 protected:
  BeeRecordCallTest() : HostFixture("%@#bee#@%") {}
};

// The replies are set by call number before any method runs, so a method that used another number
// would get a different record or none of these values.
TEST_F(BeeRecordCallTest, RecordCallsParseTheHostsReply) {
  const BeeHostApi bee;
  const std::string key = robotKey();
  host_.setReply(5, R"({"id":"g","member_count":"9"})");
  host_.setReply(7, R"({"id":"c","type":2})");
  host_.setReply(10, R"({"user":{"name":"u"},"roles":["a","b"]})");
  host_.setReply(32, R"({"id":"42","username":"bot"})");
  host_.setReply(37, R"({"name":"Bee","time":"t"})");
  const GuildInfo guild = bee.getGuildInfo(key, "g");
  EXPECT_EQ(guild.guildId, "g");
  EXPECT_EQ(guild.memberCount, 9);
  EXPECT_EQ(bee.getChannelInfo(key, "c").type, 2);
  EXPECT_EQ(bee.getMemberInfo(key, "g", "u").roles, "a#b");
  EXPECT_EQ(bee.getBotUser(key).userName, "bot");
  EXPECT_EQ(bee.getHostFrameworkInfo(key).time, "t");
}

}  // namespace
}  // namespace vantor::host::testing
