// A program started by a test, with its standard input and output as pipes:
// posix_spawn natively, CreateProcessW in the Windows build (where the test
// itself runs under Wine). Standard error is the test's own.
//
// Thread-safe for one writer and one reader at a time; the object kills the
// program when it is destroyed while the program still runs.
#ifndef VANTOR_TESTS_SUPPORT_CHILD_PROCESS_H_
#define VANTOR_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor::testing {

class ChildProcess {
 public:
  // Starts `program` with `arguments` in `folder`, the test's environment with
  // `environment` added (name, value). Check running() after.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& folder,
               const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  // Writes all of `bytes` to the program's standard input.
  bool write(const std::string& bytes);
  // Reads what is there on the program's standard output, blocking until some
  // arrives; false at its end.
  bool read(std::string& bytes);
  // Closes the program's standard input.
  void closeInput();
  // Waits for the program's end and returns its exit code; nothing on time-out.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  void kill();

 private:
  bool started_ = false;
#if defined(_WIN32)
  void* process_ = nullptr;
  void* input_ = nullptr;
  void* output_ = nullptr;
#else
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::optional<int> exitCode_;
#endif
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_CHILD_PROCESS_H_
