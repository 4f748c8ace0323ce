/*
 * Random helpers are sampled many times and checked for bounds and coverage, since single results
 * cannot be predicted. The range tests check that values stay inside the settled bounds and that
 * large and small ranges are really reached. The digit test does the same for the character set of
 * each mode.
 */
#include "services/random_numbers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vantor::services {
namespace {

TEST(RandomInRangeTest, StaysInTheClosedRange) {
  struct Range {
    int32_t low, high, expectedLow, expectedHigh;
  };
  const Range ranges[] = {
      {0, 9, 0, 9},
      {5, 5, 5, 5},
      {9, 0, 9, INT32_MAX},  // a high bound of 0 means the largest integer
      {10, 3, 3, 10},        // bounds given the wrong way round
      {-3, -1, -3, -1},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},  // the full range, no division by zero
  };
  for (const auto& r : ranges) {
    for (int i = 0; i < 200; ++i) {
      const int32_t value = randomInRange(r.low, r.high);
      EXPECT_GE(value, r.expectedLow) << r.low << ".." << r.high;
      EXPECT_LE(value, r.expectedHigh) << r.low << ".." << r.high;
    }
  }
}

TEST(RandomInRangeTest, ReachesBeyondTheFirst32768Values) {
  bool beyond = false;
  // About one draw in 32 falls below 32768 here, so a hundred such draws in a row are practically
  // impossible unless the generator stops at 15 bits.
  for (int i = 0; i < 100 && !beyond; ++i)
    beyond = randomInRange(0, 1 << 20) >= 32768;
  EXPECT_TRUE(beyond);
}

TEST(RandomInRangeTest, CoversEveryValueOfASmallRange) {
  std::set<int32_t> seen;
  for (int i = 0; i < 1000; ++i)
    seen.insert(randomInRange(1, 5));
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5}));
}

TEST(RandomDigitsTest, ModesGiveTheirDigits) {
  struct ModeCase {
    int mode;
    std::string allowed;
  };
  // The last row shows that a mode outside 0 to 2 can give even digits too.
  const ModeCase cases[] = {{0, "0123456789"}, {1, "13579"}, {2, "02468"}, {-4, "02468"}};
  for (const auto& c : cases) {
    const std::string digits = randomDigits(500, c.mode);
    ASSERT_EQ(digits.size(), 500u);
    EXPECT_EQ(digits.find_first_not_of(c.allowed), std::string::npos) << c.mode;
    // Equal set sizes prove that no allowed digit is missing; the check before it rules out
    // foreign ones.
    EXPECT_EQ(std::set<char>(digits.begin(), digits.end()).size(), c.allowed.size()) << c.mode;
  }
  EXPECT_EQ(randomDigits(0), "");
  EXPECT_EQ(randomDigits(-2), "");
}

}  // namespace
}  // namespace vantor::services
