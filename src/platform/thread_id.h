// The system's number of the calling thread.
//
// Thread-safe.
#ifndef VANTOR_PLATFORM_THREAD_ID_H_
#define VANTOR_PLATFORM_THREAD_ID_H_

#include <cstdint>

namespace vantor::platform {

// Returns the calling thread's id, unique among the process's running threads.
uint32_t currentThreadId() noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_THREAD_ID_H_
