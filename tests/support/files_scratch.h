// A fresh folder for one test, removed with everything in it afterwards.
//
// Paths are GBK texts joined with backslashes in both builds, as the plugin
// writes them. Not thread-safe to create; its path may be used from any thread.
#ifndef VANTOR_TESTS_SUPPORT_FILES_SCRATCH_H_
#define VANTOR_TESTS_SUPPORT_FILES_SCRATCH_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace vantor::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // The folder, as a GBK path without a trailing separator.
  const std::string& path() const { return path_; }

  // Returns path() + "\" + `name` (`name` is GBK and may hold more levels).
  std::string join(std::string_view name) const;

  // Returns how many files and folders the folder holds directly.
  size_t entryCount() const;

  const std::filesystem::path& native() const { return native_; }

 private:
  std::filesystem::path native_;
  std::string path_;
};

// Makes a folder the process's current folder until destroyed.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& folder);
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
  ~ScopedCurrentDirectory();

 private:
  std::filesystem::path previous_;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_FILES_SCRATCH_H_
