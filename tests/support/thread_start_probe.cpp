/*
 * Finds stack sizes. Off Windows both functions fill a pthread attributes object, one from the
 * running thread and one from the defaults, and share a helper that reads and releases it; a
 * failed fill gives 0. On Windows one subtracts the stack's limits and the other reads the
 * executable's header.
 */
#include "support/thread_start_probe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace vantor::testing {
#ifndef _WIN32
namespace {

// Takes over an initialised object, so callers must not use it afterwards.
size_t stackSizeAndDestroy(pthread_attr_t& attributes) {
  size_t size = 0;
  ::pthread_attr_getstacksize(&attributes, &size);
  ::pthread_attr_destroy(&attributes);
  return size;
}

}  // namespace
#endif

size_t currentStackReservation() {
#ifdef _WIN32
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ::GetCurrentThreadStackLimits(&low, &high);
  return static_cast<size_t>(high - low);
#else
  pthread_attr_t attributes;
  if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) {
    return 0;
  }
  return stackSizeAndDestroy(attributes);
#endif
}

size_t defaultStackReservation() {
#ifdef _WIN32
  const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return static_cast<size_t>(headers->OptionalHeader.SizeOfStackReserve);
#else
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) {
    return 0;
  }
  return stackSizeAndDestroy(attributes);
#endif
}

}  // namespace vantor::testing
