/*
 * Checks date formatting on a day number whose fraction is the time of day: 50703 / 86400 is 14
 * hours, 5 minutes and 3 seconds. A table combines preset, part and clock, and a scoped override
 * of the locale's clock shows when that setting counts. The current time is bracketed between two
 * clock readings. The function that takes pictures is tried with one picture empty and with a date
 * out of range.
 */
#include "services/time_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/locale_clock.h"
#include "platform/locale_clock_testing.h"

namespace vantor::services {
namespace {

// 2025-06-08 14:05:03.
constexpr double kAfternoon = 45816.0 + 50703.0 / 86400;

struct FormatCase {
  int preset;
  int part;
  ClockKind clock;
  std::string expected;
};

TEST(FormatDateTimeTest, PresetsAndParts) {
  const auto twelve = ClockKind::kTwelveHour;
  const auto full = ClockKind::kTwentyFourHour;
  const FormatCase cases[] = {
      {0, 0, full, "2025年06月08日 14时05分03秒"},
      {0, 0, twelve, "2025年06月08日 02时05分03秒"},
      {7, 0, full, "2025年06月08日 14时05分03秒"},  // presets outside 0-3 are 0
      {-1, 0, full, "2025年06月08日 14时05分03秒"},
      {1, 0, full, "2025-06-08 14:05:03"},
      {2, 0, twelve, "2025/06/08 02/05/03"},
      {3, 0, full, "20250608140503"},
      {0, 1, full, "2025年06月08日"},  // the date without its trailing blank
      {1, 1, full, "2025-06-08"},
      {0, 2, full, "06月08日"},
      {3, 2, full, "0608"},
      {0, 3, full, "14时05分03秒"},
      {1, 3, twelve, "02:05:03"},
      {0, 4, full, "14时05分"},
      {1, 4, twelve, "02:05"},
      {0, 5, full, "05分03秒"},
      {2, 5, full, "05/03"},
      {1, 9, full, "2025-06-08 14:05:03"},  // parts outside 1-5 are 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDateTime(kAfternoon, c.preset, c.part, c.clock), c.expected)
        << c.preset << "/" << c.part;
  }
}

TEST(FormatDateTimeTest, LocaleDecidesTheDefaultClock) {
  {
    platform::ScopedLocaleClockOverride locale(true);
    EXPECT_EQ(isLocale24Hour(), 1);
    EXPECT_EQ(formatDateTime(kAfternoon), "2025年06月08日 14时05分03秒");
    // Clock value 5 falls back on the locale, here 24 hours; the explicit twelve-hour clock on the
    // next line wins over the locale.
    EXPECT_EQ(formatDateTime(kAfternoon, 1, 0, static_cast<ClockKind>(5)), "2025-06-08 14:05:03");
    EXPECT_EQ(formatDateTime(kAfternoon, 1, 0, ClockKind::kTwelveHour), "2025-06-08 02:05:03");
  }
  // The first override ended with its block, so the two never overlap.
  platform::ScopedLocaleClockOverride locale(false);
  EXPECT_EQ(isLocale24Hour(), 0);
  EXPECT_EQ(formatDateTime(kAfternoon), "2025年06月08日 02时05分03秒");
  EXPECT_EQ(formatDateTime(kAfternoon, 1, 0, ClockKind::kTwentyFourHour), "2025-06-08 14:05:03");
}

TEST(FormatDateTimeTest, NowIsTheLocalDateTime) {
  const double before = currentDateTime();
  const std::string text = formatDateTime(std::nullopt, 3, 0, ClockKind::kTwentyFourHour);
  const double after = currentDateTime();
  ASSERT_EQ(text.size(), 14u);
  // With digits only, largest unit first and a 24-hour clock, text order is time order, so plain
  // string comparisons can bracket the result.
  const std::string lower = formatDateTime(before, 3, 0, ClockKind::kTwentyFourHour);
  const std::string upper = formatDateTime(after, 3, 0, ClockKind::kTwentyFourHour);
  EXPECT_GE(text, lower);
  EXPECT_LE(text, upper);
}

TEST(FormatSystemTimeTest, JoinsThePicturesAndRejectsBadDates) {
  EXPECT_EQ(formatSystemTime(kAfternoon, "yyyy-MM-dd ", "hh:mm:ss"), "2025-06-08 02:05:03");
  // The flag turns hh into a 24-hour field, 02 becoming 14; HH below gives 14 without it.
  EXPECT_EQ(formatSystemTime(kAfternoon, "yyyy-MM-dd ", "hh:mm:ss", true), "2025-06-08 14:05:03");
  EXPECT_EQ(formatSystemTime(kAfternoon, "", "HH"), "14");
  EXPECT_EQ(formatSystemTime(kAfternoon, "dd", ""), "08");
  // A billion days lies far beyond the year 9999, and the answer is an empty text.
  EXPECT_EQ(formatSystemTime(1e9, "yyyy", "HH"), "");
}

}  // namespace
}  // namespace vantor::services
