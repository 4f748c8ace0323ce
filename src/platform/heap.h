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

// Gives back the end of a block from heapAllocate so that `size` bytes (1 to
// the block's size) remain, and returns the block, which may have moved; the
// bytes kept are unchanged. Null when it cannot: the block then stays as it was.
void* heapShrink(void* block, size_t size) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HEAP_H_
