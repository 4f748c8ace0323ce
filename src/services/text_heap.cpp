/*
 * Turns a zero-terminated heap block into an owned string.
 */
#include "services/text_heap.h"

#include "platform/heap.h"

namespace vantor::services {

std::string heapTextToText(uintptr_t address, bool release) {
  if (address == 0)
    return {};
  void* block = reinterpret_cast<void*>(address);
  // Copied before the release; bytes after the first zero are left out.
  std::string text(static_cast<const char*>(block));
  if (release)
    platform::heapFree(block);
  return text;
}

}  // namespace vantor::services
