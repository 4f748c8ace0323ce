/*
 * Tests the per-bot file in which ReplyWindowRecord keeps a robot key and a record time under each
 * group's openid. The tests write through the class and compare the raw bytes, or put bytes in
 * place and read them through the class. They fix the exact layout, the result of clearing, the
 * limits on reading, and which openids and application ids are refused.
 */
#include "core/reply_window_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/record_time.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/files_scratch.h"

namespace vantor::core {
namespace {

using platform::CalendarTime;

// Single-digit months, days, minutes and seconds show that the text is written without leading
// zeros.
constexpr CalendarTime kTime{2025, 6, 8, 10, 5, 3, 0};

class ReplyWindowRecordTest : public ::testing::Test {
 protected:
  std::string directory() const { return scratch_.path() + "\\"; }
  std::string file() const { return scratch_.join("102000001.txt"); }
  void put(const std::string& bytes) { ASSERT_TRUE(platform::writeFileBytes(file(), bytes)); }
  std::string bytes() const { return platform::readFileBytes(file()); }

  testing::ScratchDirectory scratch_;
  // The initializer reads scratch_.path(), so record_ must stay declared after scratch_.
  ReplyWindowRecord record_{scratch_.path() + "\\", "102000001"};
};

TEST_F(ReplyWindowRecordTest, RecordWritesTheRobotThenTheTime) {
  ASSERT_TRUE(record_.record("GROUP_A", "{\"k\":1}", kTime));
  EXPECT_EQ(bytes(), "[GROUP_A]\r\n机器人={\"k\":1}\r\n记录时间=2025年6月8日10时5分3秒\r\n");
  EXPECT_EQ(record_.robot("GROUP_A"), "{\"k\":1}");
  EXPECT_EQ(record_.recordTimeText("GROUP_A"), "2025年6月8日10时5分3秒");
  EXPECT_EQ(record_.robot("GROUP_B"), "");
  EXPECT_EQ(record_.recordTimeText("GROUP_B"), "");
}

// The one write of both keys gives the bytes of two separate writes, from
// every kind of starting file.
TEST_F(ReplyWindowRecordTest, RecordGivesTheBytesOfTwoWrites) {
  const std::string robotKey(400, 'k');
  const std::string timeText = formatRecordTime(kTime);
  // The starting files vary what the write has to find or add: no section, one key missing, the
  // keys in the other order, another section following, no final line break, other letter case,
  // blanks around names, and bare LF line ends.
  const char* const starts[] = {
      "",
      "[GROUP_A]\r\n机器人=old\r\n记录时间=2024年1月1日\r\n",
      "[GROUP_A]\r\n记录时间=2024年1月1日\r\n",
      "[GROUP_A]\r\n机器人=old\r\n[GROUP_B]\r\n机器人=b\r\n",
      "[GROUP_B]\r\n机器人=b\r\n记录时间=2024年1月1日",
      "[group_a]\r\n 记录时间 = x \r\n\r\n机器人=old\r\n\r\n[GROUP_C]\r\n",
      "[GROUP_A]\n机器人=old",
  };
  const std::string reference = scratch_.join("reference.txt");
  for (const char* start : starts) {
    put(start);
    ASSERT_TRUE(platform::writeFileBytes(reference, start));
    // The reference file starts from the same bytes and gets the two keys one after the other,
    // robot first. Swapping these writes could change the order of new lines.
    const platform::IniFile separate(reference);
    ASSERT_TRUE(separate.write("GROUP_A", "机器人", robotKey));
    ASSERT_TRUE(separate.write("GROUP_A", "记录时间", timeText));
    ASSERT_TRUE(record_.record("GROUP_A", robotKey, kTime));
    EXPECT_EQ(bytes(), platform::readFileBytes(reference)) << start;
    EXPECT_EQ(record_.robot("GROUP_A"), robotKey);
    EXPECT_EQ(record_.recordTimeText("GROUP_A"), timeText);
  }
}

TEST_F(ReplyWindowRecordTest, ClearEmptiesBothKeysAndKeepsTheEntries) {
  ASSERT_TRUE(record_.record("GROUP_A", "key", kTime));
  ASSERT_TRUE(record_.clear("GROUP_A"));
  EXPECT_EQ(bytes(), "[GROUP_A]\r\n机器人=\r\n记录时间=\r\n");
  EXPECT_EQ(record_.robot("GROUP_A"), "");
  EXPECT_EQ(record_.recordTimeText("GROUP_A"), "");
  // An empty time is read as the unreadable record time, so a cleared group is no longer taken for
  // a recently recorded one.
  EXPECT_EQ(parseRecordTime(record_.recordTimeText("GROUP_A")).year, kUnreadableRecordTime.year);
}

// A blank openid is refused like an empty one, and a "]" would end the section header early.
TEST_F(ReplyWindowRecordTest, EmptyOrRefusedOpenidRecordsNothing) {
  EXPECT_FALSE(record_.record("", "key", kTime));
  EXPECT_FALSE(record_.record("  ", "key", kTime));
  EXPECT_FALSE(record_.record("G]x", "key", kTime));
  EXPECT_FALSE(record_.clear(""));
  EXPECT_FALSE(platform::fileExists(file()));
  // Even a file that really has a section without a name gives nothing for an empty openid.
  put("[]\r\n机器人=key\r\n");
  EXPECT_EQ(record_.robot(""), "");
}

// Writing keeps the long key, but reading returns only its first 10239 characters. The time on the
// next line is still read whole.
TEST_F(ReplyWindowRecordTest, LongRobotKeyReadsBackCut) {
  const std::string robotKey(12000, 'r');
  ASSERT_TRUE(record_.record("GROUP_A", robotKey, kTime));
  EXPECT_EQ(record_.robot("GROUP_A"), robotKey.substr(0, 10239));
  EXPECT_EQ(record_.recordTimeText("GROUP_A"), formatRecordTime(kTime));
}

TEST_F(ReplyWindowRecordTest, UnsafeApplicationIdNamesNoFile) {
  // The names cover steps to a parent directory, a drive, a subdirectory, a stream, device names
  // with and without an extension, and a trailing dot.
  for (const char* appId :
       {"", "..\\x", "..\\..\\x", "C:\\x", "a/b", "x:stream", "CON", "nul.txt", "x."}) {
    const ReplyWindowRecord unsafe(directory(), appId);
    EXPECT_FALSE(unsafe.usable()) << appId;
    EXPECT_FALSE(unsafe.record("GROUP_A", "key", kTime)) << appId;
    EXPECT_FALSE(unsafe.clear("GROUP_A")) << appId;
    EXPECT_EQ(unsafe.robot("GROUP_A"), "") << appId;
    EXPECT_EQ(unsafe.recordTimeText("GROUP_A"), "") << appId;
  }
  // Neither the reads nor the refused writes may leave a file behind.
  EXPECT_EQ(scratch_.entryCount(), 0u);
  EXPECT_TRUE(record_.usable());
}

TEST_F(ReplyWindowRecordTest, EachBotHasItsOwnFile) {
  const ReplyWindowRecord other(directory(), "102000002");
  ASSERT_TRUE(record_.record("GROUP_A", "one", kTime));
  ASSERT_TRUE(other.record("GROUP_A", "two", kTime));
  EXPECT_EQ(record_.robot("GROUP_A"), "one");
  EXPECT_EQ(other.robot("GROUP_A"), "two");
  EXPECT_TRUE(platform::fileExists(scratch_.join("102000002.txt")));
}

}  // namespace
}  // namespace vantor::core
