// Zero-filled blocks on the process heap.
//
// Blocks handed to a host (media for the cz host) and the plugin's text blocks
// come from here, so that one allocator pair owns them. Thread-safe; never
// throws; a failed allocation gives null.
#ifndef VANTOR_PLATFORM_HEAP_H_
#define VANTOR_PLATFORM_HEAP_H_

#include <cstddef>

namespace vantor::platform {

// Returns a zero-filled block of `size` bytes (at least one byte for 0), or null.
void* heapAllocate(size_t size) noexcept;

// Releases a block from heapAllocate. Null is ignored.
void heapFree(void* block) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HEAP_H_
