/*
 * Checks how a reply is judged a success and how sendWithOneResend reacts to a failed one. The
 * fixture replaces the real send with a list of scripted replies and writes sends and pauses into
 * one event list. Because each pause is noted with the number of log lines at that moment, the
 * list shows whether the failure was logged before or after the pause.
 */
#include "core/relay_resend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "relay_fixture.h"

namespace vantor::core::testing {
namespace {

TEST(HostSuccessTest, OnlyTheExactPrefixCounts) {
  struct Case {
    std::string_view reply;
    bool success;
  };
  const Case cases[] = {
      {"ROBOT1.0", true},
      {"ROBOT1.0{\"id\":\"x\"}", true},
      {"ROBOT1.", false},
      {"robot1.0", false},
      {"", false},
      {" ROBOT1.0", false},
      {"未匹配到框架", false},
      {"ROBOT1.1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isHostSuccess(c.reply), c.success) << c.reply;
}

class ResendTest : public RelayFixture {
 protected:
  // Runs sendWithOneResend with sends that answer `replies` in turn, and
  // notes each send and pause with the number of log lines the host had then.
  std::optional<std::string> run(FailureLogOrder order,
                                 std::vector<std::optional<std::string>> replies) {
    // The hook runs during the pause, so a log count of 1 means that the failure line went out
    // first and 0 that it is still to come.
    clock_.onPause([this](int64_t milliseconds, size_t) {
      events_.push_back("pause " + std::to_string(milliseconds) + " after " +
                        std::to_string(logLines().size()) + " log");
    });
    size_t next = 0;
    // A send beyond the scripted replies returns nullopt but is still noted, so an unexpected
    // third send would show up in events_.
    return sendWithOneResend(clickKey(), "失败了~\r\n", order, [&]() -> std::optional<std::string> {
      events_.push_back("send");
      return next < replies.size() ? replies[next++] : std::nullopt;
    });
  }

  std::vector<std::string> events_;
};

TEST_F(ResendTest, SuccessIsSentOnceWithoutPauseOrLog) {
  EXPECT_EQ(run(FailureLogOrder::kLogThenPause, {"ROBOT1.0ok"}), "ROBOT1.0ok");
  EXPECT_EQ(events_, std::vector<std::string>({"send"}));
  EXPECT_TRUE(logLines().empty());
}

// The result is the first reply, "ROBOT1.", even though the resend answered "robot1.0".
TEST_F(ResendTest, FailureIsLoggedWithTheReplyAndSentOnceMoreInEitherOrder) {
  struct Case {
    FailureLogOrder order;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {FailureLogOrder::kLogThenPause, {"send", "pause 400 after 1 log", "send"}},
      {FailureLogOrder::kPauseThenLog, {"send", "pause 400 after 0 log", "send"}},
  };
  for (const Case& c : cases) {
    events_.clear();
    host_.clearRequests();
    // The resend fails too: there is no third call and no second log line.
    EXPECT_EQ(run(c.order, {"ROBOT1.", "robot1.0"}), "ROBOT1.");
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(logLines(), std::vector<std::string>({"失败了~\r\nROBOT1."}));
  }
}

TEST_F(ResendTest, FailureLineGoesOutForTheRecordsRobot) {
  // An empty reply counts as a failure, and logging it makes the record's key the current one.
  run(FailureLogOrder::kLogThenPause, {""});
  EXPECT_EQ(host::hostContext().currentRobotKey(), clickKey());
}

// A nullopt means that no call was made, unlike an empty reply, so there is nothing to log, wait
// for or repeat.
TEST_F(ResendTest, FirstSendThatMadeNoCallEndsAtOnce) {
  EXPECT_EQ(run(FailureLogOrder::kLogThenPause, {std::nullopt}), std::nullopt);
  EXPECT_EQ(events_, std::vector<std::string>({"send"}));
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(clock_.pauses().empty());
}

}  // namespace
}  // namespace vantor::core::testing
