/*
 * Returns the kernel's id of the calling thread, through gettid.
 */
#include "platform/thread_id.h"

#include <unistd.h>

namespace vantor::platform {

uint32_t currentThreadId() noexcept {
  return static_cast<uint32_t>(::gettid());
}

}  // namespace vantor::platform
