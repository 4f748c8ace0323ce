// The sanitizer options the unit tests rely on, compiled into each test
// program, so that a program run by hand behaves as it does under ctest.
// Options in the environment (ASAN_OPTIONS, TSAN_OPTIONS, UBSAN_OPTIONS) still
// override these one by one.
//
// allocator_may_return_null: a request the allocator cannot serve gives a null
// pointer, as HeapAlloc does, instead of ending the program (HeapTest asks for
// half the address space).

#if !defined(_WIN32)

#define VANTOR_SANITIZER_OPTIONS extern "C" __attribute__((visibility("default"), used)) const char*

#if defined(__SANITIZE_ADDRESS__)
VANTOR_SANITIZER_OPTIONS __asan_default_options() {
  return "detect_leaks=1:allocator_may_return_null=1";
}
#endif

#if defined(__SANITIZE_THREAD__)
VANTOR_SANITIZER_OPTIONS __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1";
}
#endif

// GCC names no macro for UBSan; without its runtime the function is unused.
VANTOR_SANITIZER_OPTIONS __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

#endif  // !_WIN32
