#include "services/text_heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/heap.h"

namespace vantor::services {
namespace {

uintptr_t heapText(const char* text) {
  void* block = platform::heapAllocate(std::strlen(text) + 1);
  std::memcpy(block, text, std::strlen(text) + 1);
  return reinterpret_cast<uintptr_t>(block);
}

TEST(HeapTextToTextTest, CopiesAndReleasesTheBlock) {
  // The sanitizers of the native build report a block that is not released.
  EXPECT_EQ(heapTextToText(heapText("{\"code\":\"7\"}")), "{\"code\":\"7\"}");
  EXPECT_EQ(heapTextToText(heapText("")), "");
}

TEST(HeapTextToTextTest, KeepsTheBlockWhenAsked) {
  const uintptr_t address = heapText("记录");
  EXPECT_EQ(heapTextToText(address, false), "记录");
  EXPECT_EQ(heapTextToText(address), "记录");  // still readable, released now
}

TEST(HeapTextToTextTest, AddressZeroGivesTheEmptyText) {
  EXPECT_EQ(heapTextToText(0), "");
  EXPECT_EQ(heapTextToText(0, false), "");
}

}  // namespace
}  // namespace vantor::services
