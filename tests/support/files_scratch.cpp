/*
 * Makes a uniquely named folder under the system's temporary directory, keeps its path both
 * natively and as GBK text, and deletes the whole tree on destruction. The current-folder guard
 * saves the old folder before it switches and goes back to it at the end. Both destructors pass an
 * error_code, so a failed cleanup is ignored.
 */
#include "support/files_scratch.h"

#include <atomic>
#include <random>
#include <system_error>

#include "platform/codec.h"
#include "platform/number_text.h"

namespace vantor::testing {
namespace {

std::string gbkPath(const std::filesystem::path& native) {
#ifdef _WIN32
  const std::wstring wide = native.wstring();
  return platform::utf16ToCodePage(std::u16string(wide.begin(), wide.end()));
#else
  return platform::utf8ToGbk(native.string());
#endif
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  const auto stamp = std::random_device{}();
  // create_directory returns false when the name is already taken, so a collision moves on to the
  // next counter value. The bound on attempt ends the loop at the 102nd try.
  for (int attempt = 0;; ++attempt) {
    native_ = base / ("vantor-test-" + platform::formatUnsigned(stamp) + "-" +
                      platform::formatUnsigned(counter.fetch_add(1)));
    if (std::filesystem::create_directory(native_, error) || attempt > 100) {
      break;
    }
  }
  path_ = gbkPath(native_);
  while (!path_.empty() && (path_.back() == '\\' || path_.back() == '/')) {
    path_.pop_back();
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code error;
  std::filesystem::remove_all(native_, error);
}

std::string ScratchDirectory::join(std::string_view name) const {
  return path_ + "\\" + std::string(name);
}

// A folder that cannot be opened counts as 0, and an error midway ends the loop with the count so
// far.
size_t ScratchDirectory::entryCount() const {
  std::error_code error;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(native_, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
}

}  // namespace vantor::testing
