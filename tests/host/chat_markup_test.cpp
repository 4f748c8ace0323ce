/*
 * Checks the chat text helpers: writing and finding mentions, URL encoding, and links that carry a
 * command. Most cases run through both the Bee and the Cz binding, which differ in how they write
 * a mention but agree on what they extract and on the links. Only the last test needs a host,
 * because it has to ask for the bot's own id.
 */
#include "host/chat_markup.h"

#include <gtest/gtest.h>

#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host_fixture.h"

namespace vantor::host::testing {
namespace {

TEST(ChatMarkupTest, MentionFormsOfBothHosts) {
  const BeeHostApi bee;
  const CzHostApi cz;
  EXPECT_EQ(bee.atUserMarkup("42"), "<@!42>");
  EXPECT_EQ(bee.atUserMarkup(""), "<@!>");
  EXPECT_EQ(cz.atUserMarkup("42"), "<qqbot-at-user id=\"42\" />");
  EXPECT_EQ(cz.atUserMarkup(""), "<qqbot-at-user id=\"\" />");
  EXPECT_EQ(bee.atEveryoneMarkup(), "@everyone");
  EXPECT_EQ(cz.atEveryoneMarkup(), "<qqbot-at-everyone />");
}

// An opening mark without its closing one yields an empty result, as does an empty id. The url
// mark is case-sensitive, and both bindings look only for the <@!...> form, even though Cz writes
// its own mentions differently.
TEST(ChatMarkupTest, ExtractionTakesTheFirstDelimitedText) {
  struct Case {
    const char* message;
    const char* atUserId;
    const char* urlField;
  };
  const Case cases[] = {
      {"hi <@!123> and <@!456>", "123", ""},
      {"hi <@!123", "", ""},
      {"<@!>x", "", ""},
      {"[pic,url=http://a/b.png]", "", "http://a/b.png"},
      {"[pic,URL=http://a/b.png]", "", ""},
      {"[pic,url=http://a/b.png", "", ""},
      {"<qqbot-at-user id=\"9\" />", "", ""},
      {"中文<@!用户>", "用户", ""},
  };
  const BeeHostApi bee;
  const CzHostApi cz;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(bee.extractAtUserId(c.message), c.atUserId);
    EXPECT_EQ(cz.extractAtUserId(c.message), c.atUserId);
    EXPECT_EQ(bee.extractUrlField(c.message), c.urlField);
    EXPECT_EQ(cz.extractUrlField(c.message), c.urlField);
  }
}

TEST(ChatMarkupTest, UrlEncodeText) {
  struct Case {
    const char* text;
    bool keep;
    bool utf8;
    const char* expected;
  };
  // With keep set, ASCII letters, digits and '()*-._ stay as they are; without it even "abc"
  // becomes %61%62%63. A space is "+" either way. The utf8 flag picks the bytes of non-ASCII text:
  // three per character here in UTF-8, two in GBK.
  const Case cases[] = {
      {"abc", false, false, "%61%62%63"},
      {"abc", true, false, "abc"},
      {" ", false, false, "+"},
      {" ", true, false, "+"},
      {"", true, true, ""},
      {"'()*-._~!", true, false, "'()*-._%7E%21"},
      {"Az09/", true, false, "Az09%2F"},
      {"签到", false, true, "%E7%AD%BE%E5%88%B0"},
      {"签到", true, true, "%E7%AD%BE%E5%88%B0"},
      {"签到", false, false, "%C7%A9%B5%BD"},
      {"签到", true, false, "%C7%A9%B5%BD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.keep ? " keep" : "") + (c.utf8 ? " utf8" : ""));
    EXPECT_EQ(urlEncodeText(c.text, c.keep, c.utf8), c.expected);
  }
}

TEST(ChatMarkupTest, InlineCommandLinksOfBothHosts) {
  const BeeHostApi bee;
  const CzHostApi cz;
  // Stops just before the value of enter, the one part in which the plain link and the send link
  // differ. The command's letters are escaped too, as urlEncodeText() does without keep.
  const std::string expected =
      "[帮助] (mqqapi://aio/inlinecmd?command=%2F%68%65%6C%70+%6D%65&reply=false&enter=";
  EXPECT_EQ(bee.inlineCommandLink("帮助", "/help me"), expected + "false)");
  EXPECT_EQ(cz.inlineCommandLink("帮助", "/help me"), expected + "false)");
  EXPECT_EQ(bee.inlineCommandSendLink("帮助", "/help me"), expected + "true)");
  EXPECT_EQ(cz.inlineCommandSendLink("帮助", "/help me"), expected + "true)");
  EXPECT_EQ(bee.inlineCommandLink("", ""),
            "[] (mqqapi://aio/inlinecmd?command=&reply=false&enter=false)");
  // The label goes in unescaped, even with a bracket in it; only the command is encoded, as UTF-8.
  EXPECT_EQ(bee.inlineCommandLink("a]b", "签到"),
            "[a]b] (mqqapi://aio/inlinecmd?command=%E7%AD%BE%E5%88%B0&reply=false&enter=false)");
}

class BotMentionTest : public HostFixture {
 protected:
  BotMentionTest() : HostFixture("%@#bee#@%") {}
};

// The id comes from the reply to call 31, and the message must contain the complete mention built
// from it. The closing bracket is part of the match, so id 77 is not found in <@!777>.
TEST_F(BotMentionTest, AsksTheHostForTheBotsIdAndLooksForItsMention) {
  const BeeHostApi bee;
  const std::string key = robotKey();
  host_.setReply(31, std::string("77"));
  EXPECT_TRUE(bee.isBotMentioned(key, "hey <@!77> there"));
  EXPECT_EQ(host_.lastRequest(), "31");
  EXPECT_FALSE(bee.isBotMentioned(key, "hey <@!777> there"));
  EXPECT_FALSE(bee.isBotMentioned(key, "hey <@!78>"));
  EXPECT_FALSE(bee.isBotMentioned(key, "<qqbot-at-user id=\"77\" />"));

  // An empty id is not treated as a failure: the text looked for is then <@!>, which the first
  // message contains and the second does not.
  host_.setReply(31, std::string());
  EXPECT_TRUE(bee.isBotMentioned(key, "x<@!>"));
  EXPECT_FALSE(bee.isBotMentioned(key, "<@!77>"));
}

}  // namespace
}  // namespace vantor::host::testing
