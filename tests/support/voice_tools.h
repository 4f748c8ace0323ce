// The voice tools for tests: the run folders whose "main" holds the SILK
// decoder's test double and ffmpeg (tests/CMakeLists.txt links them in), and
// the records the doubles write of how they were started.
//
// Not thread-safe: records and variables set the process's environment.
#ifndef VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_
#define VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_

#include <string>
#include <vector>

namespace vantor::testing {

// The test program's own run directory, whose "main" holds the SILK decoder's
// double and the real ffmpeg. A GBK path without a trailing separator.
std::string voiceToolsRunDirectory();

// A run folder whose "main" holds the SILK decoder's double and ffmpeg's
// recording wrapper (tools/ffmpeg_recorder), which runs the program named by
// FFMPEG_REAL.
std::string recordingToolsRunDirectory();

// The real ffmpeg, as the voice tools' run directory holds it.
std::string realFfmpeg();

// Returns `path` with every backslash made a slash, as the native build hands
// a path to a program (and the doubles' records show it).
std::string withSlashes(std::string path);

// Sets the environment variable `name` to the GBK path `path` in the form the
// build's programs read (natively UTF-8 with slashes) while it lives.
class ScopedPathVariable {
 public:
  ScopedPathVariable(std::string name, const std::string& path);
  ScopedPathVariable(const ScopedPathVariable&) = delete;
  ScopedPathVariable& operator=(const ScopedPathVariable&) = delete;
  ~ScopedPathVariable();

 private:
  std::string name_;
};

// While it lives, every run of a double started by this process writes its
// current folder and command line to `file`; `variable` names the double's
// variable: "SILK_DOUBLE_RECORD" or "FFMPEG_RECORD".
class ToolRecord {
 public:
  ToolRecord(std::string variable, std::string file);
  ToolRecord(const ToolRecord&) = delete;
  ToolRecord& operator=(const ToolRecord&) = delete;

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
  ScopedPathVariable variable_;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_VOICE_TOOLS_H_
