#include "platform/date_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::platform {
namespace {

// 2025-06-08 14:05:03 and 2009-01-02 00:07:09.
const CalendarTime kAfternoon{2025, 6, 8, 14, 5, 3, 0};
const CalendarTime kMidnight{2009, 1, 2, 0, 7, 9, 0};
// A year before 1000: 0926-05-02.
const CalendarTime kEarlyYear{926, 5, 2, 9, 0, 0, 0};

struct PictureCase {
  const CalendarTime& time;
  std::string picture;
  std::string expected;
};

TEST(DatePictureTest, DateElements) {
  const PictureCase cases[] = {
      {kAfternoon, "yyyy年MM月dd日 ", "2025年06月08日 "},
      {kAfternoon, "yyyy-MM-dd", "2025-06-08"},
      {kMidnight, "d/M/y", "2/1/9"},
      {kMidnight, "dd/MM/yy", "02/01/09"},
      {kMidnight, "yyyyy", "2009"},
      {kAfternoon, "", ""},
      {kAfternoon, "hh:mm", "hh:mm"},            // time letters are copied
      {kAfternoon, "'yyyy' yyyy", "yyyy 2025"},  // quoted text
      {kAfternoon, "MM''dd", "06'08"},           // a doubled quote
      {kAfternoon, "'abc''bar'", "abc'bar"},     // a doubled quote inside quoted text
      {kEarlyYear, "yyyy年MM月dd日", "0926年05月02日"},
      {kEarlyYear, "yy/y", "26/26"},
      {kAfternoon, "ddd MMMM", "ddd MMMM"},  // names are not formatted
      // Two-byte characters whose second bytes are picture letters stay whole.
      {kAfternoon, "\x81\x64\x81\x4D\x81\x79", "\x81\x64\x81\x4D\x81\x79"},
      // The first 'd' is the second byte of a character; the other is the day.
      {kAfternoon, std::string("\x81") + "dd", std::string("\x81") + "d8"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatDatePicture(c.time, c.picture), c.expected) << c.picture;
}

TEST(DatePictureTest, TimeElements) {
  const PictureCase cases[] = {
      {kAfternoon, "hh时mm分ss秒", "02时05分03秒"},
      {kAfternoon, "HH时mm分ss秒", "14时05分03秒"},
      {kMidnight, "hh:mm:ss", "12:07:09"},  // midnight is 12 on the 12-hour clock
      {kMidnight, "HH:mm:ss", "00:07:09"},
      {kMidnight, "h:m:s", "12:7:9"},
      {kAfternoon, "H", "14"},
      {kAfternoon, "hhmmss", "020503"},
      {kAfternoon, "yyyy", "yyyy"},  // date letters are copied
      {kAfternoon, "h 'o''clock'", "2 o'clock"},
      {kAfternoon, "\x81\x68\x81\x6D\x81\x73", "\x81\x68\x81\x6D\x81\x73"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatTimePicture(c.time, c.picture), c.expected) << c.picture;
  EXPECT_EQ(formatTimePicture(kAfternoon, "hh:mm", true), "14:05");
  EXPECT_EQ(formatTimePicture(kMidnight, "h", true), "0");
}

TEST(DatePictureTest, ResultsStopAtTheLimit) {
  const std::string picture(60, '-');
  EXPECT_EQ(formatDatePicture(kAfternoon, picture).size(), kMaxPictureResult);
  // 24 two-byte characters fill 48 bytes; the 25th would not fit whole.
  std::string chinese;
  for (int i = 0; i < 30; ++i)
    chinese += "年";
  EXPECT_EQ(formatDatePicture(kAfternoon, "x" + chinese), "x" + chinese.substr(0, 48));
  EXPECT_EQ(formatTimePicture(kAfternoon, "a" + chinese).size(), 49u);
}

}  // namespace
}  // namespace vantor::platform
