/*
 * Checks zero padding on the left and Unix time stamps, 13 digits for milliseconds or 10 for
 * seconds, at fixed instants and against the running clock.
 */
#include "services/time_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "services/text_pad.h"

namespace vantor::services {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(PadLeftZerosTest, Cases) {
  EXPECT_EQ(padLeftZeros("7", 3), "007");
  EXPECT_EQ(padLeftZeros("1234", 3), "1234");
  EXPECT_EQ(padLeftZeros("", 2), "00");
  EXPECT_EQ(padLeftZeros("5", -1), "5");
}

TEST(UnixTimeStampTest, IsTheRealUnixTime) {
  // 2025-06-08 06:05:03.042 UTC, whatever the machine's time zone.
  const system_clock::time_point instant{milliseconds(1749362703042)};
  EXPECT_EQ(unixTimeStampAt(instant), "1749362703042");
  EXPECT_EQ(unixTimeStampAt(instant, true), "1749362703");
  EXPECT_EQ(unixTimeStampAt(system_clock::time_point{milliseconds(1749362703005)}),
            "1749362703005");
}

TEST(UnixTimeStampTest, ShortTimesArePaddedToTheirWidth) {
  // The zeros go on the right here: 12345 gets eight of them to reach 13 digits. The seconds form
  // is the first ten of those digits, not 12 seconds padded.
  EXPECT_EQ(unixTimeStampAt(system_clock::time_point{milliseconds(12345)}), "1234500000000");
  EXPECT_EQ(unixTimeStampAt(system_clock::time_point{milliseconds(12345)}, true), "1234500000");
}

TEST(UnixTimeStampTest, NowHasTheWidthsAndFollowsTheClock) {
  const int64_t before =
      std::chrono::duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::string stamp = unixTimeStamp();
  const std::string seconds = unixTimeStamp(true);
  ASSERT_EQ(stamp.size(), 13u);
  ASSERT_EQ(seconds.size(), 10u);
  // The stamps are taken after the reference reading, and a minute of difference is allowed either
  // way, so a small clock adjustment during the test does no harm.
  EXPECT_LE(std::llabs(std::stoll(stamp) - before), 60000);
  EXPECT_LE(std::llabs(std::stoll(seconds) - before / 1000), 60);
}

}  // namespace
}  // namespace vantor::services
