// Reads the stack reservation of the calling thread, as the system reports it:
// the size pthread_getattr_np gives natively, the extent of the reserved stack
// region (GetCurrentThreadStackLimits) on Windows.
//
// Thread-safe.
#ifndef VANTOR_TESTS_SUPPORT_THREAD_START_PROBE_H_
#define VANTOR_TESTS_SUPPORT_THREAD_START_PROBE_H_

#include <cstddef>

namespace vantor::testing {

// Returns 0 when the system cannot tell.
size_t currentStackReservation();

// The reservation a thread started without a size gets: glibc's default
// thread stack natively, the program's stack reserve on Windows.
size_t defaultStackReservation();

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_THREAD_START_PROBE_H_
