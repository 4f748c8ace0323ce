// The voice tools for tests: the run folder whose "main" holds the SILK
// decoder's test double and a real ffmpeg (tests/CMakeLists.txt links them in
// beside the test programs, so it is the test program's run directory), and
// the record of the double's last run.
//
// Not thread-safe: a record sets the process's environment.
#ifndef VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_
#define VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_

#include <string>
#include <vector>

namespace vantor::testing {

// The run folder of the voice tools, a GBK path without a trailing separator.
std::string voiceToolsRunDirectory();

// While it lives, every run of the SILK decoder's double started by this
// process writes its current folder and command line to `file`.
class SilkDoubleRecord {
 public:
  explicit SilkDoubleRecord(std::string file);
  SilkDoubleRecord(const SilkDoubleRecord&) = delete;
  SilkDoubleRecord& operator=(const SilkDoubleRecord&) = delete;
  ~SilkDoubleRecord();

  // True when a run has written the record.
  bool exists() const;
  // The folder the last run ran in, GBK.
  std::string folder() const;
  // Natively the last run's arguments; on Windows one text, its command line.
  // GBK.
  std::vector<std::string> commandLine() const;

 private:
  std::vector<std::string> lines() const;

  std::string file_;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_
