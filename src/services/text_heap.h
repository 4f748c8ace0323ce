// Taking a text out of a process-heap block.
//
// Heap texts (relay requests handed to the pool) are allocated and released
// with one allocator pair, platform::heapAllocate and platform::heapFree, so a
// block can never be released to a heap it did not come from.
//
// Thread-safe.
#ifndef VANTOR_SERVICES_TEXT_HEAP_H_
#define VANTOR_SERVICES_TEXT_HEAP_H_

#include <cstdint>
#include <string>

namespace vantor::services {

// Returns a copy of the zero-terminated text in the block at `address` and,
// unless `release` is false, releases the block. An address of 0 gives the
// empty text and releases nothing.
// REQUIRES: a non-zero `address` is a block from platform::heapAllocate that
// holds a zero byte.
std::string heapTextToText(uintptr_t address, bool release = true);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_HEAP_H_
