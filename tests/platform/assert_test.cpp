/*
 * Checks that a failed VANTOR_ASSERT aborts with the text of its condition, and that a build with
 * NDEBUG does not evaluate the condition.
 */
#include "platform/assert.h"

#include <gtest/gtest.h>

namespace vantor::platform {
namespace {

#if !defined(NDEBUG)
TEST(AssertDeathTest, AFailedCheckNamesItsConditionAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int number = 0;
  EXPECT_DEATH(VANTOR_ASSERT(number >= 1), "assertion failed: number >= 1");
}
#endif

// The counter shows why a condition must not carry side effects the program needs.
TEST(AssertTest, AHeldCheckDoesNothing) {
  int evaluated = 0;
  VANTOR_ASSERT(++evaluated == 1);
#if defined(NDEBUG)
  EXPECT_EQ(evaluated, 0);
#else
  EXPECT_EQ(evaluated, 1);
#endif
}

}  // namespace
}  // namespace vantor::platform
