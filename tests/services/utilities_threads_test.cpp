// The utilities keep no state between calls: many threads at once get the
// same answers as one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "services/encoding_base64.h"
#include "services/encoding_code_page.h"
#include "services/random_numbers.h"
#include "services/text_html.h"
#include "services/text_replace.h"
#include "services/time_format.h"

namespace vantor::services {
namespace {

// Four threads make the same calls 100 times each and count wrong answers in one shared atomic.
// The count is checked after the joins, so a failure tells how many answers were wrong but not
// which call gave them.
TEST(UtilitiesThreadsTest, ConcurrentCallsAgree) {
  constexpr double kAfternoon = 45816.0 + 50703.0 / 86400;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        if (formatDateTime(kAfternoon, 1, 0, ClockKind::kTwentyFourHour) != "2025-06-08 14:05:03") {
          ++wrong;
        }
        if (formatDateTime(kAfternoon, 1, 3).size() != 8)
          ++wrong;  // the locale's clock
        // Random digits have no fixed answer, so only their number can be checked.
        if (randomDigits(4).size() != 4)
          ++wrong;
        // The line break inside the encoded text must be skipped, not decoded or rejected.
        if (base64Decode("Zm9v\r\nYmFy") != "foobar")
          ++wrong;
        if (convertCodePage("\xA4\xA4", "Big5") != "中")
          ++wrong;
        if (htmlToText("<p>a&amp;b</p>") != "a&b")
          ++wrong;
        if (replacePairs("abc", {{"a", "x"}}) != "xbc")
          ++wrong;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vantor::services
