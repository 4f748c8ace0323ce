/*
 * Checks the path from the "api" text in a robot key to a call into the host: the text is parsed
 * to an address, the address is looked up among the registered ones, and only then is the routine
 * called and its reply copied. Failure at either of the first two steps ends in an empty reply
 * without a call. The remaining tests cover reply lifetime, calls from several threads and, on
 * Windows, the calling convention.
 */
#include "host/host_call_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/bee_call_table.h"
#include "host/bee_host_api.h"
#include "host/host_context.h"
#include "host_fixture.h"
#include "support/simulated_host.h"

namespace vantor::host::testing {
namespace {

TEST(ParseRoutineAddressTest, OnlyWholeDecimalAddresses) {
  const std::string max = std::to_string(std::numeric_limits<uintptr_t>::max());
  // The maximum ends in 5 for both 32-bit and 64-bit addresses, so raising the last digit gives
  // exactly one more than fits, with no carry.
  std::string overflow = max;
  overflow.back() = static_cast<char>(overflow.back() + 1);
  // Zero doubles as the failure result, so "0" and unusable text look alike. Full-width digits
  // count as digits, while a sign, a space or a trailing letter rejects the whole text.
  const struct {
    std::string text;
    uintptr_t expected;
  } cases[] = {
      {"", 0},         {"0", 0},
      {"123", 123},    {"00123", 123},
      {"１２３", 123}, {"1２3", 123},
      {" 123", 0},     {"123 ", 0},
      {"123abc", 0},   {"-123", 0},
      {"+123", 0},     {"12.5", 0},
      {"0x10", 0},     {max, std::numeric_limits<uintptr_t>::max()},
      {overflow, 0},   {max + "0", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRoutineAddress(c.text), c.expected) << c.text;
  }
}

class HostCallChannelTest : public HostFixture {
 protected:
  HostCallChannelTest() : HostFixture(kBeeSeparator) {}
};

TEST_F(HostCallChannelTest, CallsOnlyRoutinesTheHostHandedIn) {
  EXPECT_NE(trustedHostRoutine(host_.apiText()), nullptr);
  // An address from an edited or stale key is never jumped to.
  const std::string stale = std::to_string(host_.routineAddress() + 4);
  EXPECT_EQ(trustedHostRoutine(stale), nullptr);
  EXPECT_EQ(trustedHostRoutine(host_.apiText() + " "), nullptr);
  EXPECT_EQ(trustedHostRoutine(""), nullptr);

  const BeeHostApi bee;
  host_.setReply(6, std::string("reply"));
  // A refused address shows to the caller only as an empty reply; the call count proves that the
  // host was not entered.
  EXPECT_EQ(bee.beeCall6(vantor::testing::robotKeyJson({{"api", stale}}), "x"), "");
  EXPECT_EQ(host_.callCount(), 0u);
  EXPECT_EQ(bee.beeCall6(robotKey(), "x"), "reply");
  EXPECT_EQ(host_.callCount(), 1u);
}

// The second host is not registered by the fixture, so only trustRoutineOf can make its routine
// callable.
TEST_F(HostCallChannelTest, TrustRoutineOfReadsTheKeysApi) {
  vantor::testing::SimulatedHost other(kBeeSeparator);
  const std::string key = vantor::testing::robotKeyJson({{"api", other.apiText()}});
  hostContext().trustRoutineOf(key);
  EXPECT_NE(trustedHostRoutine(other.apiText()), nullptr);
  hostContext().trustRoutineOf("{\"api\":\"abc\"}");
  hostContext().trustRoutineOf("not json");
  // The two unusable keys above yield address 0, which must not end up registered.
  EXPECT_FALSE(hostContext().isTrustedRoutine(0));
}

// The address may stand in the key without quotes; its digits are used just like the quoted form.
TEST_F(HostCallChannelTest, ApiAsJsonNumber) {
  const std::string key = "{\"api\":" + host_.apiText() + ",\"plugin_id\":\"p\"}";
  host_.setReply(6, std::string("ok"));
  EXPECT_EQ(BeeHostApi().beeCall6(key, "x"), "ok");
}

TEST_F(HostCallChannelTest, ReplyIsCopiedAtOnceAndNullIsEmpty) {
  host_.setReply(6, std::string("first"));
  host_.setReply(9, std::string("second"));
  const BeeHostApi bee;
  const std::string first = bee.beeCall6(robotKey(), "x");
  const std::string second = bee.beeCall9(robotKey(), "x");
  // The host reuses its buffer; a reply read late would now read "second".
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
  // A null reply and an empty reply cannot be told apart by the caller.
  host_.setReply(6, std::nullopt);
  EXPECT_EQ(bee.beeCall6(robotKey(), "x"), "");
  host_.setReply(6, std::string());
  EXPECT_EQ(bee.beeCall6(robotKey(), "x"), "");
}

TEST_F(HostCallChannelTest, CallsFromManyThreadsShareNothing) {
  host_.setDefaultReply(std::string("ROBOT1.0"));
  const std::string key = robotKey();
  std::vector<std::thread> threads;
  std::atomic<int> wrongReplies{0};
  for (int t = 0; t < 4; ++t) {
    // The loop variable t is copied because it changes while the threads run. The rest may be
    // captured by reference, since the threads are joined before those locals go away.
    threads.emplace_back([&, t] {
      const BeeHostApi bee;
      for (int i = 0; i < 200; ++i) {
        if (bee.sendGroupMessage(key, "G" + std::to_string(t), "hi") != "ROBOT1.0")
          ++wrongReplies;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrongReplies.load(), 0);
  // Four threads with 200 calls each make 800, so a lost or doubled request would show.
  EXPECT_EQ(host_.callCount(), 800u);
}

#if defined(_WIN32)
// The hosts' routine removes its own argument; a plain function pointer would
// leave the stack four bytes off after every call.
static_assert(!std::is_same_v<platform::HostApiRoutine, const char* (*)(const char*)>);

// Four bytes of drift per call would add up to 800,000 bytes over the first loop, enough to make a
// wrong convention visible.
TEST_F(HostCallChannelTest, LongStdcallLoopKeepsTheStackBalanced) {
  host_.setReply(6, std::string("r"));
  const platform::HostApiRoutine routine = trustedHostRoutine(host_.apiText());
  ASSERT_NE(routine, nullptr);
  const std::string request = "6";
  for (int i = 0; i < 200000; ++i) {
    ASSERT_EQ(callHostApi(routine, request), "r");
  }
  host_.clearRequests();
  // The second loop takes the full path, with key parsing, address lookup and request building on
  // each round.
  for (int i = 0; i < 20000; ++i) {
    BeeHostApi().beeCall6(robotKey(), "x");
  }
  EXPECT_EQ(host_.callCount(), 20000u);
}
#endif

}  // namespace
}  // namespace vantor::host::testing
