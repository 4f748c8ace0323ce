/*
 * Checks how a group's last click is found and judged by age, once or repeatedly. The lookup goes
 * from group number through the binding to an openid, and from there to the recorded key and time,
 * so a test needs both bind and recordClick. Ages are measured on the fixture's clock.
 */
#include "core/relay_freshness.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "relay_fixture.h"

namespace vantor::core::testing {
namespace {

class FreshnessTest : public RelayFixture {};

TEST_F(FreshnessTest, UsableUpTo290WholeSecondsAndWhenDatedInTheFuture) {
  bind();
  struct Case {
    int64_t ageSeconds;
    bool usable;
  };
  const Case cases[] = {{0, true}, {290, true}, {291, false}, {86000, false}, {-3600, true}};
  for (const Case& c : cases) {
    recordClick(c.ageSeconds);
    const std::optional<std::string> robot = checkFreshness(directory_, kAppId, kGroup);
    EXPECT_EQ(robot.has_value(), c.usable) << c.ageSeconds;
    if (robot) {
      EXPECT_EQ(*robot, clickKey());
    }
  }
}

TEST_F(FreshnessTest, StaleWithoutBindingRobotOrReadableTime) {
  const std::string recordFile = directory_ + std::string(kAppId) + ".txt";
  // No binding: the record of the group is never looked at.
  recordClick(0);
  EXPECT_FALSE(checkFreshness(directory_, kAppId, kGroup));
  bind();
  ASSERT_TRUE(checkFreshness(directory_, kAppId, kGroup));
  // The other bot's binding does not count.
  EXPECT_FALSE(checkFreshness(directory_, "999", kGroup));

  const platform::IniFile record(recordFile);
  // Only the time is spoiled and the key stays, so the unreadable time alone makes the record
  // stale.
  ASSERT_TRUE(record.write(kOpenid, "记录时间", "昨天"));
  EXPECT_FALSE(checkFreshness(directory_, kAppId, kGroup));
  recordClick(0);
  ASSERT_TRUE(ReplyWindowRecord(directory_, kAppId).clear(kOpenid));
  EXPECT_FALSE(checkFreshness(directory_, kAppId, kGroup));
}

TEST_F(FreshnessTest, WaitPausesAfterEachStaleCheckAndSeesAClickArrive) {
  bind();
  recordClick(400);
  EXPECT_FALSE(waitForFreshness(directory_, kAppId, kGroup, 15));
  EXPECT_EQ(clock_.pauses(), std::vector<int64_t>(15, 100));

  // Pause numbers run on from the first wait, which used 15. Number 18 is therefore the third
  // pause here; the fourth check succeeds and adds no pause.
  clock_.onPause([this](int64_t, size_t number) {
    if (number == 18)
      recordClick(0);
  });
  EXPECT_EQ(waitForFreshness(directory_, kAppId, kGroup, 15), clickKey());
  EXPECT_EQ(clock_.pauses().size(), 18u);
}

}  // namespace
}  // namespace vantor::core::testing
