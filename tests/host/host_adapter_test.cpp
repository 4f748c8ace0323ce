/*
 * Checks that the free functions of the adapter pick the bee calls, the cz calls or a fixed result
 * according to the host kind in the shared host context. Each test sets the kind first, calls the
 * functions with a robot key and then reads the simulated host's last request. The fixture puts
 * the kind back to none around each test, but the current robot key that hostLog stores is not
 * reset.
 */
#include "host/host_adapter.h"

#include <gtest/gtest.h>

#include "host/bee_call_table.h"
#include "host/cz_call_table.h"
#include "host/host_context.h"
#include "host_fixture.h"

namespace vantor::host::testing {
namespace {

// Used for the bee tests and for those where no request is sent, so the separator matters only to
// the former.
class HostAdapterTest : public HostFixture {
 protected:
  HostAdapterTest() : HostFixture(kBeeSeparator) {}
};

class CzHostAdapterTest : public HostFixture {
 protected:
  CzHostAdapterTest() : HostFixture(kCzSeparator) {}
};

// The kind is still none from the fixture, so a usable key alone does not cause a call. The fixed
// results differ by function: "0" for the app id, empty for a button message, and a message text
// for the other sends.
TEST_F(HostAdapterTest, WithoutHostNothingIsCalled) {
  const std::string key = robotKey();
  EXPECT_EQ(getAppId(key), "0");
  EXPECT_EQ(sendButtonMessage(key, "G", "b"), "");
  EXPECT_EQ(sendGroupMessage(key, "G", "hi"), "未匹配到框架");
  EXPECT_EQ(sendArkCard(key, "G", "d", "c"), "未匹配到框架");
  EXPECT_EQ(sendBigImageCard(key, "G", "t", "s", "d", "u"), "未匹配到框架");
  std::string text = std::string("see ") + std::string(kImageUploadUrlPrefix) + "a.png";
  // hostLog changes the caller's string in place and stores the key as the current one, even when
  // there is no host to log to.
  hostLog(key, text);
  EXPECT_EQ(text, std::string("see ") + std::string(kImageUrlPlaceholderPrefix) + "a.png");
  EXPECT_EQ(hostContext().currentRobotKey(), key);
  EXPECT_EQ(host_.callCount(), 0u);
}

TEST_F(HostAdapterTest, BeeRoutesToBeeCalls) {
  hostContext().setHostKind(HostKind::kBee);
  const std::string key = robotKey();
  host_.setDefaultReply(std::string("ROBOT1.0"));
  host_.setReply(48, std::string("app-7"));

  EXPECT_EQ(getAppId(key), "app-7");
  // This request is the bare call number, with no separator and no field from the key.
  EXPECT_EQ(host_.lastRequest(), "48");
  // Without "api" in the key the result is empty and not "0", and the call count stays at 1.
  EXPECT_EQ(getAppId("{\"plugin_id\":\"p1\"}"), "");
  EXPECT_EQ(host_.callCount(), 1u);
  EXPECT_EQ(sendButtonMessage(key, "G", "b"), "ROBOT1.0");
  EXPECT_EQ(host_.lastRequest(),
            joined({"65", "S", "p1", "S", "G", "S", "b", "S", "m1", "S", "e1", "S"}));
  // The first true is the flag, written as "1"; the second is active, which empties the msg_id
  // field and leaves "e1" in place. No app_id follows, unlike in the cz requests.
  EXPECT_EQ(sendGroupMessage(key, "G", "hi", "u", true, true), "ROBOT1.0");
  EXPECT_EQ(host_.lastRequest(), joined({"34", "S", "p1", "S", "G", "S", "hi", "S", "u", "S", "1",
                                         "S", "S", "e1", "S"}));
  sendArkCard(key, "G", "d", "c");
  EXPECT_EQ(lastFields()[0], "39");
  sendBigImageCard(key, "G", "t", "s", "d", "u", "x", true);
  EXPECT_EQ(host_.lastRequest(), joined({"41", "S", "p1", "S", "G", "S", "t", "S", "s", "S", "d",
                                         "S", "u", "S", "x", "S", "S", "e1", "S"}));
  std::string text = "log line";
  hostLog(key, text);
  EXPECT_EQ(host_.lastRequest(), joined({"1", "S", "p1", "S", "log line", "S"}));
}

TEST_F(CzHostAdapterTest, CzRoutesToCzCalls) {
  hostContext().setHostKind(HostKind::kCz);
  const std::string key = robotKey();
  host_.setDefaultReply(std::string("ROBOT1.0"));

  // For cz the app id is read out of the key itself, so none of these four lookups reaches the
  // host. A JSON number comes back as its digits, and a missing value or text that is not JSON
  // gives an empty string.
  EXPECT_EQ(getAppId(key), kAppId);
  EXPECT_EQ(getAppId("{\"api\":\"1\"}"), "");
  EXPECT_EQ(getAppId("not json"), "");
  EXPECT_EQ(getAppId("{\"app_id\":102000001}"), "102000001");
  EXPECT_EQ(host_.callCount(), 0u);

  sendButtonMessage(key, "G", "b");
  EXPECT_EQ(host_.lastRequest(),
            joined({"18", "S", "p1", "S", "G", "S", "b", "S", "m1", "S", "e1", "S", "a1", "S"}));
  sendGroupMessage(key, "G", "hi");
  EXPECT_EQ(lastFields()[0], "2");
  sendArkCard(key, "G", "d", "c", true);
  EXPECT_EQ(host_.lastRequest(),
            joined({"6", "S", "p1", "S", "G", "S", "d", "S", "c", "S", "S", "e1", "S", "a1", "S"}));
  sendBigImageCard(key, "G", "t", "s", "d", "u");
  EXPECT_EQ(lastFields()[0], "7");
  // The optional last text was left out, and its field is still sent, empty.
  EXPECT_EQ(lastFields()[7], "");
  std::string text = "x";
  hostLog(key, text);
  EXPECT_EQ(host_.lastRequest(), joined({"1", "S", "p1", "S", "x", "S", "a1", "S"}));
}

// The replacement is case-sensitive and handles repeated prefixes in one text.
TEST_F(HostAdapterTest, HostLogReplacesThePrefixOnCharacterBoundaries) {
  const std::string prefix(kImageUploadUrlPrefix);
  const std::string placeholder(kImageUrlPlaceholderPrefix);
  std::string upper = prefix;
  for (char& c : upper) {
    // toupper is undefined for negative values, which a plain char may hold, hence the unsigned
    // cast.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {prefix + "a " + prefix + "b", placeholder + "a " + placeholder + "b"},
      {upper + "a", upper + "a"},
      {"", ""},
      {"中" + prefix, "中" + placeholder},
      // "h" after a lead byte is that character's second byte, not a prefix.
      {"\x81" + prefix, "\x81" + prefix},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    hostLog("{}", text);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// hostLog stores the key it is given, and here that key comes from the very place it is stored to.
// Both the stored key and the request must still see it whole.
TEST_F(HostAdapterTest, HostLogWithTheCurrentKeyItself) {
  hostContext().setHostKind(HostKind::kBee);
  hostContext().setCurrentRobotKey(robotKey());
  std::string text = "again";
  hostLog(hostContext().currentRobotKey(), text);
  EXPECT_EQ(hostContext().currentRobotKey(), robotKey());
  EXPECT_EQ(host_.lastRequest(), joined({"1", "S", "p1", "S", "again", "S"}));
}

TEST_F(HostAdapterTest, UnknownHostKindGivesFixedResults) {
  // An enum class can hold a value that has no enumerator, so the dispatch needs a fallback; it
  // gives the same results as no host.
  hostContext().setHostKind(static_cast<HostKind>(3));
  const std::string key = robotKey();
  EXPECT_EQ(getAppId(key), "0");
  EXPECT_EQ(sendButtonMessage(key, "G", "b"), "");
  EXPECT_EQ(sendGroupMessage(key, "G", "hi"), "未匹配到框架");
  std::string text = "x";
  hostLog(key, text);
  EXPECT_EQ(host_.callCount(), 0u);
}

}  // namespace
}  // namespace vantor::host::testing
