// VANTOR_ASSERT: the project's check of a REQUIRES comment.
//
// Active in Debug builds, which the sanitizer builds are; compiled out (the
// condition is not evaluated) when NDEBUG is defined, as in Release. A failed
// check names the condition and its place on stderr and aborts, so that a
// caller's broken precondition stops the test run where it happened instead
// of passing for an ordinary failure.
//
// Thread-safe.
#ifndef VANTOR_PLATFORM_ASSERT_H_
#define VANTOR_PLATFORM_ASSERT_H_

namespace vantor::platform {

// Reports the failed `condition` at `file`:`line` and aborts the process.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line) noexcept;

}  // namespace vantor::platform

#if defined(NDEBUG)
#define VANTOR_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#else
#define VANTOR_ASSERT(condition)      \
  ((condition) ? static_cast<void>(0) \
               : ::vantor::platform::assertionFailed(#condition, __FILE__, __LINE__))
#endif

#endif  // VANTOR_PLATFORM_ASSERT_H_
