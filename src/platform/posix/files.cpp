// GBK paths become UTF-8 paths with slashes. The backslash is replaced in UTF-16,
// where it can no longer be the second byte of a GBK character.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/codec.h"
#include "platform/number_text.h"

namespace vantor::platform {
namespace {

namespace fs = std::filesystem;

// The path ends at its first NUL, as it would for a C call; without one, find gives npos and
// substr keeps the whole text.
std::string nativePath(std::string_view gbkPath) {
  std::u16string wide = codePageToUtf16(gbkPath.substr(0, gbkPath.find('\0')));
  for (char16_t& unit : wide) {
    if (unit == u'\\') {
      unit = u'/';
    }
  }
  return utf16ToCodePage(wide, CodePage::kUtf8);
}

// Closes the descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the result of the system call, and true when nothing is open. Setting fd_ to -1 keeps
  // the destructor from closing a number that another thread may have been given since.
  bool close() {
    const bool ok = fd_ < 0 || ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // write may take only part of the bytes: if 4 of 10 go out, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool writeToNewFile(const std::string& path, std::string_view bytes, bool flush) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    return false;
  }
  if (!writeAll(fd.get(), bytes)) {
    return false;
  }
  if (flush && ::fsync(fd.get()) != 0) {
    return false;
  }
  // Closing can report a write error that the earlier calls did not, so its result decides
  // success.
  return fd.close();
}

}  // namespace

bool readFileBytes(std::string_view path, std::string* bytes) {
  bytes->clear();
  FileDescriptor fd(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    return false;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  while (true) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // look like the end of the file. For a file of 100 bytes the first read can fill all 100, the
    // buffer grows to 4196, the next read returns 0, and the last resize cuts it back to 100.
    if (filled == bytes->size()) {
      // The file may have grown since fstat; read on until its end.
      bytes->resize(bytes->size() + 4096);
    }
    const ssize_t got = ::read(fd.get(), bytes->data() + filled, bytes->size() - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      bytes->clear();
      return false;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<size_t>(got);
  }
  bytes->resize(filled);
  return true;
}

bool writeFileBytes(std::string_view path, std::string_view bytes) {
  return writeToNewFile(nativePath(path), bytes, false);
}

// Writes a temporary file beside the target, so that rename stays within one directory and swaps
// the name in one step: a reader opens either the old content or the new. The flush comes before
// the rename so that the name does not move to data still unwritten. The process id separates
// processes and the counter separates calls within one.
bool replaceFileBytes(std::string_view path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string target = nativePath(path);
  const std::string temporary = target + "." + formatInteger(::getpid()) + "-" +
                                formatUnsigned(counter.fetch_add(1)) + ".tmp";
  if (!writeToNewFile(temporary, bytes, true) || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// O_EXCL makes the check and the creation one step, so of several callers only one succeeds; an
// existing file gives false and keeps its content.
bool createNewFile(std::string_view path) {
  FileDescriptor fd(
      ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  return fd.valid() && fd.close();
}

bool fileExists(std::string_view path) {
  std::error_code error;
  return fs::is_regular_file(nativePath(path), error);
}

bool isDirectory(std::string_view path) {
  std::error_code error;
  return fs::is_directory(nativePath(path), error);
}

bool removeFile(std::string_view path) {
  return ::unlink(nativePath(path).c_str()) == 0;
}

bool createDirectory(std::string_view path) {
  return ::mkdir(nativePath(path).c_str(), 0777) == 0;
}

// Normalizes the text only: "/a/./b/../c" becomes "/a/c", symbolic links are not resolved, and the
// file need not exist. The result is in UTF-8, unlike the GBK that executablePath returns.
std::string pathIdentity(std::string_view path) {
  std::error_code error;
  fs::path absolute = fs::absolute(nativePath(path), error);
  if (error) {
    return nativePath(path);
  }
  return absolute.lexically_normal().string();
}

std::string executablePath() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  return utf8ToGbk(executable.string());
}

std::string runDirectory() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  return utf8ToGbk(executable.parent_path().string());
}

// Changes the working directory of the whole process, so relative paths given to the functions
// above resolve from there afterwards.
bool enterRunDirectory() {
  const std::string folder = runDirectory();
  return !folder.empty() && ::chdir(nativePath(folder).c_str()) == 0;
}

}  // namespace vantor::platform
