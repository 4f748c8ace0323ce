// GBK paths become UTF-16 with code page 936 for the wide-character calls, so
// the system's ANSI code page never matters.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

#include "platform/codec.h"
#include "platform/number_text.h"

namespace vantor::platform {
namespace {

// The path ends at its first null byte, as a C string would; without one, find gives npos and
// substr keeps it whole.
std::wstring widePath(std::string_view gbkPath) {
  const std::u16string wide = codePageToUtf16(gbkPath.substr(0, gbkPath.find('\0')));
  return std::wstring(wide.begin(), wide.end());
}

std::string gbkText(const std::wstring& wide) {
  return utf16ToCodePage(std::u16string(wide.begin(), wide.end()));
}

// Closes the handle on every path out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  HANDLE get() const { return handle_; }
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Forgets the handle, so the destructor cannot close it twice. Closing an empty FileHandle
  // counts as success.
  bool close() {
    const bool ok = !valid() || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// Creates the file or empties an existing one; others may read it meanwhile but not write. A
// failure can leave part of the bytes behind, which replaceFileBytes cleans up for its temporary
// file.
bool writeToNewFile(const std::wstring& path, std::string_view bytes, bool flush) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    return false;
  }
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB needs
    // at least three calls. A call that writes nothing counts as failure, or the loop might not
    // end.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  if (flush && !FlushFileBuffers(file.get())) {
    return false;
  }
  return file.close();
}

// How long a replace waits for another process to let go of the target.
constexpr DWORD kReplaceRetryMs = 1000;
// Attempts come at 0, 50, 100 and so on up to 1000 ms of sleep: 21 attempts with 20 pauses between
// them.
constexpr DWORD kReplaceRetryStepMs = 50;

// Renames `from` over `to`. A virus scanner or an editor that holds the target
// open without delete sharing makes the rename fail for as long as it holds
// it, where the system's own profile write would go through; such a failure
// is retried for a bounded time.
bool moveOver(const std::wstring& from, const std::wstring& to) {
  for (DWORD waited = 0;; waited += kReplaceRetryStepMs) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    // Access denied can also be lasting, as for a read-only target; false then comes only after
    // all the retries.
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
         error != ERROR_LOCK_VIOLATION) ||
        waited >= kReplaceRetryMs) {
      return false;
    }
    Sleep(kReplaceRetryStepMs);
  }
}

std::wstring modulePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    // A truncated path returns the full buffer size, so only a smaller length proves that it
    // fitted. The buffer doubles from 260 up to 33280 units before giving up.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    if (buffer.size() >= 32768) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

DWORD attributes(std::string_view path) {
  return GetFileAttributesW(widePath(path).c_str());
}

}  // namespace

// The output is cleared first and stays empty on failure. Other processes may write, rename or
// delete the file while it is read, so its size is only a first guess; a file that starts out
// above INT_MAX bytes is refused.
bool readFileBytes(std::string_view path, std::string* bytes) {
  bytes->clear();
  FileHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > INT_MAX) {
    return false;
  }
  bytes->resize(static_cast<size_t>(size.QuadPart));
  size_t filled = 0;
  while (true) {
    if (filled == bytes->size()) {
      // The file may have grown since its size was taken; read on until its end.
      bytes->resize(bytes->size() + 4096);
    }
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes->data() + filled, static_cast<DWORD>(bytes->size() - filled),
                  &got, nullptr)) {
      bytes->clear();
      return false;
    }
    // Only a read of zero bytes marks the end. A steady 10-byte file is read once, the buffer
    // grows to 4106, the next read gets nothing, and the final resize cuts back to 10.
    if (got == 0) {
      break;
    }
    filled += got;
  }
  bytes->resize(filled);
  return true;
}

// Writes in place: the old content is gone before the new is complete. Use replaceFileBytes where
// a failure must leave the old file whole.
bool writeFileBytes(std::string_view path, std::string_view bytes) {
  return writeToNewFile(widePath(path), bytes, false);
}

bool replaceFileBytes(std::string_view path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::wstring target = widePath(path);
  // Process id and counter keep writers in other processes and threads off this temporary file. It
  // sits beside the target, so the move stays a rename within one folder.
  const std::string suffix = "." + formatUnsigned(GetCurrentProcessId()) + "-" +
                             formatUnsigned(counter.fetch_add(1)) + ".tmp";
  const std::wstring temporary = target + std::wstring(suffix.begin(), suffix.end());
  // The order matters: the new bytes are flushed and the file closed before it takes the target's
  // name, so a failure up to then leaves the target untouched.
  if (!writeToNewFile(temporary, bytes, true) || !moveOver(temporary, target)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool createNewFile(std::string_view path) {
  // CREATE_NEW tests and creates in one step, so of several callers racing for a path only one
  // gets true.
  FileHandle file(CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && file.close();
}

bool fileExists(std::string_view path) {
  const DWORD found = attributes(path);
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool isDirectory(std::string_view path) {
  const DWORD found = attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a directory.
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool removeFile(std::string_view path) {
  return DeleteFileW(widePath(path).c_str()) != 0;
}

bool createDirectory(std::string_view path) {
  // Fails when the directory exists already or its parent does not.
  return CreateDirectoryW(widePath(path).c_str(), nullptr) != 0;
}

// Builds a key for comparing paths as text; the file need not exist. With C:\work as current
// directory, "a/b.txt" gives "C:\WORK\A\B.TXT". Relative paths give another key once that
// directory changes.
std::string pathIdentity(std::string_view path) {
  const std::wstring wide = widePath(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // When the buffer is too small, the call returns the size it needs; on success, the length
  // without the terminator.
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) {
    // Without a full path the given one is used, still folded below.
    full = wide;
  } else {
    full.resize(length);
  }
  // Windows file names ignore letter case.
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  for (wchar_t& unit : full) {
    if (unit == L'/') {
      unit = L'\\';
    }
  }
  return gbkText(full);
}

std::string executablePath() {
  return gbkText(modulePath());
}

std::string runDirectory() {
  // Split before converting: in GBK a backslash byte may end a character.
  const std::wstring executable = modulePath();
  const size_t separator = executable.find_last_of(L"\\/");
  if (separator == std::wstring::npos) {
    return {};
  }
  return gbkText(executable.substr(0, separator));
}

bool enterRunDirectory() {
  const std::string folder = runDirectory();
  // The current directory belongs to the whole process, so this changes what relative paths mean
  // on every thread.
  return !folder.empty() && SetCurrentDirectoryW(widePath(folder).c_str()) != 0;
}

}  // namespace vantor::platform
