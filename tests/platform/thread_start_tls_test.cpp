// A small stack reservation in a program with much thread-local data.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/thread_start.h"

namespace vantor::platform {
namespace {

// More thread-local data than the smallest stacks hold; glibc takes it out of
// every thread's stack.
constexpr size_t kThreadLocalBytes = 128 * 1024;
thread_local char threadLocalData[kThreadLocalBytes];

TEST(StartedThread, SmallReservationStartsBesideLargeThreadLocalData) {
  bool ran = false;
  StartedThread thread;
  ASSERT_TRUE(thread.start(8192, [&ran] {
    std::memset(threadLocalData, 1, kThreadLocalBytes);
    ran = threadLocalData[kThreadLocalBytes - 1] == 1;
  }));
  thread.join();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vantor::platform
