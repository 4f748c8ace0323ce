// An exclusive lock shared by the test processes of one machine, held for the
// lifetime of the object. CTest runs each test case in its own process, side
// by side; cases that must use one shared place (the test program's own run
// directory, for instance) take the same lock to run one at a time.
//
// Blocks until the lock is free. Not for use by two threads of one process.
#ifndef VANTOR_TESTS_SUPPORT_PROCESS_LOCK_H_
#define VANTOR_TESTS_SUPPORT_PROCESS_LOCK_H_

#include <filesystem>

namespace vantor::testing {

class ProcessLock {
 public:
  // Locks the file `path`, creating it when missing; the lock is not held
  // when the file cannot be opened (held() tells).
  explicit ProcessLock(const std::filesystem::path& path);
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;
  ~ProcessLock();

  bool held() const { return held_; }

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_PROCESS_LOCK_H_
