/*
 * Pins how the settings file turns into values: what a missing file or key yields, how stored text
 * is read, which numbers count as limits and which bytes the writers leave. Cases either place raw
 * file text and read it through PluginConfig, or write through it and compare the file. An
 * existing PluginConfig sees later writes made through another one, so its values are not fixed
 * when it is built. A stored empty value is kept apart from a missing key.
 */
#include "core/plugin_config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/files_scratch.h"

namespace vantor::core {
namespace {

class PluginConfigTest : public ::testing::Test {
 protected:
  // The closing backslash belongs to the folder text; file() must name the same file that
  // PluginConfig opens there.
  std::string directory() const { return scratch_.path() + "\\"; }
  std::string file() const { return scratch_.join("配置.ini"); }
  void put(const std::string& bytes) { ASSERT_TRUE(platform::writeFileBytes(file(), bytes)); }
  PluginConfig config() const { return PluginConfig(directory()); }

  testing::ScratchDirectory scratch_;
};

// The ignore-at default is the text "0", not empty text. Reading must not create the file.
TEST_F(PluginConfigTest, MissingFileGivesTheDefaults) {
  const PluginConfig c = config();
  EXPECT_EQ(c.relayKey("102000001"), "");
  EXPECT_EQ(c.relayKey(kCzRelayKeySection), "");
  EXPECT_EQ(c.buttonId("102000001"), "");
  EXPECT_EQ(c.ignoreAtSetting("102000001"), "0");
  EXPECT_EQ(c.showSourceText(), "");
  EXPECT_FALSE(c.showSource());
  EXPECT_EQ(c.shareNoteHost(), "");
  EXPECT_EQ(c.shareKey(), "");
  EXPECT_EQ(c.relayQueueBytes(), kDefaultRelayQueueBytes);
  EXPECT_EQ(c.voiceToolTimeoutSeconds(), kDefaultVoiceToolTimeoutSeconds);
  EXPECT_FALSE(platform::fileExists(file()));
}

TEST_F(PluginConfigTest, ReadsTheFileAsWritten) {
  put("[102000001]\r\n秘钥=102000001_123456\r\n按钮ID=102_btn\r\n不接at=1\r\n"
      "[Cz]\r\n秘钥=Cz_654321\r\n"
      "[显示来源]\r\n显示来源=真\r\n"
      "[ShareNote]\r\nHost=notes.example\r\nKey=k-1\r\n"
      "[Limits]\r\nRelayQueueBytes=1048576\r\nVoiceToolTimeoutSeconds=5\r\n");
  const PluginConfig c = config();
  EXPECT_EQ(c.relayKey("102000001"), "102000001_123456");
  EXPECT_EQ(c.relayKey(kCzRelayKeySection), "Cz_654321");
  EXPECT_EQ(c.buttonId("102000001"), "102_btn");
  EXPECT_EQ(c.ignoreAtSetting("102000001"), "1");
  // Another application's section does not carry over: 102000002 has none and falls back to "0".
  EXPECT_EQ(c.ignoreAtSetting("102000002"), "0");
  EXPECT_EQ(c.showSourceText(), "真");
  EXPECT_TRUE(c.showSource());
  EXPECT_EQ(c.shareNoteHost(), "notes.example");
  EXPECT_EQ(c.shareKey(), "k-1");
  EXPECT_EQ(c.relayQueueBytes(), 1048576);
  EXPECT_EQ(c.voiceToolTimeoutSeconds(), 5);
}

// The default stands in for a missing key only; a key stored without a value reads as empty text.
TEST_F(PluginConfigTest, StoredEmptyIgnoreAtIsNotZero) {
  put("[102000001]\r\n不接at=\r\n");
  EXPECT_EQ(config().ignoreAtSetting("102000001"), "");
}

// An empty id never reaches the file's "[]" section: the result is neither the stored "1" nor the
// default "0". An id of blanks reads the same way, and a write under an empty id reports failure.
TEST_F(PluginConfigTest, EmptyApplicationIdReadsEmptyDespiteTheDefault) {
  put("[]\r\n不接at=1\r\n");
  EXPECT_EQ(config().ignoreAtSetting(""), "");
  EXPECT_EQ(config().ignoreAtSetting("  "), "");
  EXPECT_FALSE(config().writeIgnoreAtSetting("", "1"));
}

// Only the exact word turns the source on, so "1", "true" and the word followed by more text all
// leave it off. Blanks around the value are dropped before the comparison.
TEST_F(PluginConfigTest, OnlyTrueTextShowsTheSource) {
  for (const char* value : {"假", "", "1", "true", "真 x", "TRUE"}) {
    put(std::string("[显示来源]\r\n显示来源=") + value + "\r\n");
    EXPECT_FALSE(config().showSource()) << value;
  }
  put("[显示来源]\r\n显示来源= 真 \r\n");
  EXPECT_TRUE(config().showSource());
}

TEST_F(PluginConfigTest, WritesGoToTheFileAtOnce) {
  const PluginConfig writer = config();
  ASSERT_TRUE(writer.writeRelayKey("102000001", "102000001_000001"));
  ASSERT_TRUE(writer.writeButtonId("102000001", "btn"));
  ASSERT_TRUE(writer.writeIgnoreAtSetting("102000001", "1"));
  ASSERT_TRUE(writer.writeShowSource(true));
  // Comparing bytes fixes the layout too: sections and keys stand in the order of their first
  // write, and lines end in CR LF.
  EXPECT_EQ(platform::readFileBytes(file()),
            "[102000001]\r\n秘钥=102000001_000001\r\n按钮ID=btn\r\n不接at=1\r\n"
            "[显示来源]\r\n显示来源=真\r\n");
  const PluginConfig reader = config();
  EXPECT_EQ(reader.relayKey("102000001"), "102000001_000001");
  EXPECT_EQ(reader.buttonId("102000001"), "btn");
  EXPECT_EQ(reader.ignoreAtSetting("102000001"), "1");
  EXPECT_TRUE(reader.showSource());
  // reader was built before these two writes and must still return the new values, so a cache kept
  // per object would fail here.
  ASSERT_TRUE(writer.writeShowSource(false));
  ASSERT_TRUE(writer.writeIgnoreAtSetting("102000001", "0"));
  EXPECT_EQ(reader.showSourceText(), "假");
  EXPECT_EQ(reader.ignoreAtSetting("102000001"), "0");
}

// One text is tried as both limits because their ranges differ: bytes take up to
// 9223372036854775807, seconds only up to 2147483647. So 2147483648 is a valid byte count but
// gives the default timeout, and one past the larger bound gives both defaults.
TEST_F(PluginConfigTest, LimitsThatAreNotPositiveNumbersGiveTheDefaults) {
  struct Case {
    std::string value;
    int64_t bytes;
    int seconds;
  };
  // A value counts only if the whole of it is plain decimal digits: "12k" is not read as 12, "+5"
  // is refused despite being positive, and full-width digits do not count. Zero is refused as
  // well.
  const Case cases[] = {
      {"1", 1, 1},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648ll, kDefaultVoiceToolTimeoutSeconds},
      {"9223372036854775807", 9223372036854775807ll, kDefaultVoiceToolTimeoutSeconds},
      {"9223372036854775808", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"0", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"-5", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"+5", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"12k", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"1.5", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"0x10", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
      {"１２", kDefaultRelayQueueBytes, kDefaultVoiceToolTimeoutSeconds},
  };
  for (const Case& c : cases) {
    put("[Limits]\r\nRelayQueueBytes=" + c.value + "\r\nVoiceToolTimeoutSeconds=" + c.value +
        "\r\n");
    EXPECT_EQ(config().relayQueueBytes(), c.bytes) << c.value;
    EXPECT_EQ(config().voiceToolTimeoutSeconds(), c.seconds) << c.value;
  }
}

}  // namespace
}  // namespace vantor::core
