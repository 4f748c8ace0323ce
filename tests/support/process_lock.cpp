/*
 * Takes an exclusive lock on a file in the constructor and gives it up in the destructor by
 * closing the file. A failed open leaves nothing held and nothing to close.
 */
#include "support/process_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vantor::testing {

#if defined(_WIN32)

ProcessLock::ProcessLock(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  handle_ = file;
  // The zeroed OVERLAPPED puts the locked range, one byte, at offset 0. Every process must lock
  // this same byte to exclude the others.
  OVERLAPPED whole = {};
  held_ = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) != 0;
}

ProcessLock::~ProcessLock() {
  // Closing the handle releases the lock.
  if (handle_ != nullptr)
    CloseHandle(static_cast<HANDLE>(handle_));
}

#else

ProcessLock::ProcessLock(const std::filesystem::path& path) {
  // A flock belongs to the open file description, so without O_CLOEXEC a program started meanwhile
  // could inherit it and keep the lock.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0)
    return;
  int result;
  // A signal can interrupt the wait, which is not a failure to lock.
  do {
    result = flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  held_ = result == 0;
}

ProcessLock::~ProcessLock() {
  if (fd_ >= 0)
    close(fd_);
}

#endif

}  // namespace vantor::testing
