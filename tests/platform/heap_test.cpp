#include "platform/heap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vantor::platform {
namespace {

TEST(HeapTest, BlocksAreZeroFilled) {
  for (size_t size : {0u, 1u, 17u, 4096u}) {
    auto* block = static_cast<unsigned char*>(heapAllocate(size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(block[i], 0) << size;
    }
    heapFree(block);
  }
  heapFree(nullptr);
}

TEST(HeapTest, HugeRequestGivesNull) {
  EXPECT_EQ(heapAllocate(static_cast<size_t>(-1) / 2), nullptr);
}

TEST(HeapTest, ThreadSafe) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) {
        heapFree(heapAllocate(static_cast<size_t>(i)));
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
}

}  // namespace
}  // namespace vantor::platform
