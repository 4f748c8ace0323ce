/*
 * Hands out zero-filled blocks from the C heap, asking calloc for one byte when the size is 0.
 */
#include "platform/heap.h"

#include <cstdlib>

namespace vantor::platform {

void* heapAllocate(size_t size) noexcept {
  return std::calloc(size == 0 ? 1 : size, 1);
}

void heapFree(void* block) noexcept {
  std::free(block);
}

void* heapShrink(void* block, size_t size) noexcept {
  return block == nullptr || size == 0 ? nullptr : std::realloc(block, size);
}

}  // namespace vantor::platform
