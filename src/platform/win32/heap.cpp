/*
 * Serves zeroed blocks from the process heap; when heapShrink returns null, any old block is still
 * allocated and remains the caller's to free.
 */
#include "platform/heap.h"

#include <windows.h>

namespace vantor::platform {

void* heapAllocate(size_t size) noexcept {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size == 0 ? 1 : size);
}

void heapFree(void* block) noexcept {
  if (block != nullptr) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

void* heapShrink(void* block, size_t size) noexcept {
  return block == nullptr || size == 0 ? nullptr : HeapReAlloc(GetProcessHeap(), 0, block, size);
}

}  // namespace vantor::platform
