/*
 * Gives the Windows identifier of the thread that calls it.
 */
#include "platform/thread_id.h"

#include <windows.h>

namespace vantor::platform {

uint32_t currentThreadId() noexcept {
  return GetCurrentThreadId();
}

}  // namespace vantor::platform
