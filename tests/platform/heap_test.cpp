/*
 * Checks the heap helpers: new blocks are zero-filled, requests that cannot be met give null,
 * shrinking keeps the remaining bytes, and several threads can allocate and free at once. Blocks
 * are filled with known patterns, so lost or shared memory shows up as a wrong byte.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace vantor::platform {
namespace {

// A request for 0 bytes also gives a non-null block, which is freed like the others. Freeing null
// is allowed.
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

TEST(HeapTest, ShrinkKeepsTheBytesThatRemain) {
  for (size_t size : {1u, 100u, 200000u}) {
    auto* block = static_cast<unsigned char*>(heapAllocate(400000));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 400000; ++i) {
      // The pattern takes 256 different values before it repeats, so bytes shifted by a smaller
      // distance are noticed. At i = 37 the product 259 is stored as 3.
      block[i] = static_cast<unsigned char>(i * 7);
    }
    auto* shrunk = static_cast<unsigned char*>(heapShrink(block, size));
    // After a successful shrink the returned pointer replaces block, which is not used again.
    ASSERT_NE(shrunk, nullptr) << size;
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(shrunk[i], static_cast<unsigned char>(i * 7)) << size;
    }
    // Nothing to shrink to: the block stays as it was.
    EXPECT_EQ(heapShrink(shrunk, 0), nullptr);
    // The refused shrink did not free the block: it is still readable and still has to be freed.
    EXPECT_EQ(shrunk[0], 0);
    heapFree(shrunk);
  }
  EXPECT_EQ(heapShrink(nullptr, 8), nullptr);
}

// Threads allocating and freeing at once each get zero-filled blocks of their
// own: a block another thread still holds, or a block handed out twice, shows
// as a byte that is not zero or not the holder's mark.
TEST(HeapTest, ThreadSafe) {
  constexpr int kThreads = 4;
  constexpr size_t kHeld = 8;
  std::atomic<int> nullBlocks{0};
  std::atomic<int> dirtyBlocks{0};
  std::atomic<int> overwrittenBlocks{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // mark is copied when the thread is created; t itself changes as the loop goes on.
    threads.emplace_back([&, mark = static_cast<unsigned char>(t + 1)] {
      std::vector<std::pair<unsigned char*, size_t>> held;
      for (size_t i = 0; i < 1000; ++i) {
        const size_t size = 1 + i % 300;
        auto* block = static_cast<unsigned char*>(heapAllocate(size));
        if (block == nullptr) {
          ++nullBlocks;
          continue;
        }
        // The zero check must come before memset writes the thread's mark.
        if (std::any_of(block, block + size, [](unsigned char b) { return b != 0; })) {
          ++dirtyBlocks;
        }
        std::memset(block, mark, size);
        held.emplace_back(block, size);
        // Holding eight blocks at a time keeps them live while the other threads allocate.
        if (held.size() == kHeld) {
          for (const auto& [kept, keptSize] : held) {
            if (std::any_of(kept, kept + keptSize, [&](unsigned char b) { return b != mark; })) {
              ++overwrittenBlocks;
            }
            heapFree(kept);
          }
          held.clear();
        }
      }
      // 1000 blocks make 125 full batches of 8, so something is left here only if an allocation
      // returned null.
      for (const auto& [kept, keptSize] : held) {
        heapFree(kept);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // The counters are read after the joins, when no thread can change them any more.
  EXPECT_EQ(nullBlocks, 0);
  EXPECT_EQ(dirtyBlocks, 0);
  EXPECT_EQ(overwrittenBlocks, 0);
}

}  // namespace
}  // namespace vantor::platform
