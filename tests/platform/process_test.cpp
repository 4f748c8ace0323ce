// The process layer against the SILK decoder's test double: the command line
// the program receives, its folder, its standard input, its end and the time
// limit.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "support/files_scratch.h"
#include "support/voice_tools.h"
#include "support/wait_for.h"

namespace vantor::platform {
namespace {

using testing::ScratchDirectory;
using testing::ToolRecord;
using testing::withSlashes;

struct SplitCase {
  std::u16string line;
  std::vector<std::u16string> arguments;
};

TEST(SplitCommandLineTest, FollowsTheWindowsRuntimeRules) {
  const SplitCase cases[] = {
      {u"main\\ffmpeg -i \"C:\\a b\\x.mp3\" \"C:\\v\\1.mp3\"",
       {u"main\\ffmpeg", u"-i", u"C:\\a b\\x.mp3", u"C:\\v\\1.mp3"}},
      {u"\"C:\\Program Files\\t.exe\" a", {u"C:\\Program Files\\t.exe", u"a"}},
      {u"p  a\t\tb  ", {u"p", u"a", u"b"}},
      {u"p a\\\\\\b", {u"p", u"a\\\\\\b"}},
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
      {u"p a\\\"b", {u"p", u"a\"b"}},
      {u"p \"a\"\"b\" c", {u"p", u"a\"b", u"c"}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p \"open end", {u"p", u"open end"}},
      {u"p\\\"q r", {u"p\\q r"}},
      {u"", {u""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitCommandLine(c.line), c.arguments) << utf16ToCodePage(c.line, CodePage::kUtf8);
  }
}

// The input file's content chooses what the double does: bytes behind the SILK header are written
// to the output, a SILK-DOUBLE: word makes it read standard input, hang or start a child, and the
// plain text of the exit code test ends it with 1.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(createDirectory(folder_));
    ASSERT_TRUE(fileExists(double_)) << double_;
  }

  // Runs the double on `input`'s content, writing `output`, with `limit`.
  ProgramResult runDouble(std::string_view content, std::chrono::milliseconds limit) {
    EXPECT_TRUE(writeFileBytes(input_, content));
    return runProgram({double_, commandLine(), folder_, limit});
  }

  std::string commandLine() const {
    // The program name here differs from the path in double_ that is started, so the recorded text
    // shows that the line arrives as given. Quotes keep the paths with blanks whole.
    return "main\\silk_v3_decoder \"" + input_ + "\" \"" + output_ + "\"";
  }

  // Members initialise in declaration order: the paths below are built from scratch_ and then
  // folder_, so moving these two down would use objects not yet constructed.
  ScratchDirectory scratch_;
  // Blanks and GBK characters in every path the program gets.
  const std::string folder_ = scratch_.join("语音 文件");
  const std::string input_ = folder_ + "\\输入 1.silk";
  const std::string output_ = folder_ + "\\输出 1.pcm";
  const std::string double_ = testing::voiceToolsRunDirectory() + "\\main\\silk_v3_decoder.exe";
  ToolRecord record_{"SILK_DOUBLE_RECORD", scratch_.join("record.txt")};
};

TEST_F(ProcessTest, TheProgramGetsTheCommandLineAndRunsInTheWorkingFolder) {
  const ProgramResult result = runDouble("#!SILK_V3\x01\x02\x03\x04", std::chrono::seconds(60));
  EXPECT_EQ(result.outcome, ProgramOutcome::kExited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readFileBytes(output_), "\x01\x02\x03\x04");
  ASSERT_TRUE(record_.exists());
#ifdef _WIN32
  EXPECT_EQ(record_.commandLine(), std::vector<std::string>{commandLine()});
  EXPECT_EQ(pathIdentity(record_.folder()), pathIdentity(folder_));
#else
  // Natively each argument is read as a path.
  EXPECT_EQ(record_.commandLine(),
            (std::vector<std::string>{"main/silk_v3_decoder", withSlashes(input_),
                                      withSlashes(output_)}));
  EXPECT_EQ(record_.folder(), withSlashes(folder_));
#endif
}

TEST_F(ProcessTest, StandardInputIsTheNullDevice) {
  const ProgramResult result = runDouble("SILK-DOUBLE:STDIN", std::chrono::seconds(60));
  EXPECT_EQ(result.outcome, ProgramOutcome::kExited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(fileExists(output_));
  // Reading ended with no bytes; an inherited input could instead keep the program waiting until
  // the time limit.
  EXPECT_EQ(readFileBytes(output_), "");
}

TEST_F(ProcessTest, TheExitCodeIsReported) {
  const ProgramResult result = runDouble("not a voice", std::chrono::seconds(60));
  EXPECT_EQ(result.outcome, ProgramOutcome::kExited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(fileExists(output_));
}

TEST_F(ProcessTest, AMissingProgramOrFolderDoesNotStart) {
  EXPECT_EQ(runProgram({folder_ + "\\none.exe", "none", folder_, std::chrono::seconds(5)}).outcome,
            ProgramOutcome::kNotStarted);
  // A good program with a missing working folder must fail the same way, not run in some other
  // folder.
  EXPECT_EQ(
      runProgram({double_, commandLine(), folder_ + "\\none", std::chrono::seconds(5)}).outcome,
      ProgramOutcome::kNotStarted);
  EXPECT_FALSE(record_.exists());
}

TEST_F(ProcessTest, AProgramThatNeverEndsIsKilledAtTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult result = runDouble("SILK-DOUBLE:HANG", std::chrono::seconds(1));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.outcome, ProgramOutcome::kTimedOut);
  // The lower bound shows that the program had its full second, the upper one that ending it took
  // less than two more.
  EXPECT_GE(took, std::chrono::seconds(1));
  EXPECT_LT(took, std::chrono::seconds(3));
  // The killed program no longer holds its files.
  EXPECT_TRUE(removeFile(input_));
}

// Success once the process that holds `file` has ended, within a few seconds.
::testing::AssertionResult holderEnds(const std::string& file) {
  constexpr std::chrono::seconds kBound{5};
#ifdef _WIN32
  // The holder keeps the file open, shared with nobody, while it runs.
  return testing::waitFor([&] { return removeFile(file); }, kBound);
#else
  const std::string pid = readFileBytes(file);
  if (pid.empty()) {
    return ::testing::AssertionFailure() << "no process id in " << file;
  }
  return testing::waitFor(
      [&pid] {
        std::string stat;
        // A killed child may stay as a zombie until its new parent collects it, so states Z and X
        // count as ended, like a missing entry. The state follows the name in brackets, as in 12
        // (name) Z.
        return !readFileBytes("/proc/" + pid + "/stat", &stat) ||
               stat.find(") Z") != std::string::npos || stat.find(") X") != std::string::npos;
      },
      kBound);
#endif
}

struct ChildCase {
  std::string content;
  std::chrono::milliseconds limit;
  ProgramOutcome outcome;
};

TEST_F(ProcessTest, WhatTheProgramStartedIsKilledWithIt) {
  // The program waits until its child runs, then hangs or ends by itself.
  const ChildCase cases[] = {
      {"SILK-DOUBLE:SPAWN", std::chrono::seconds(3), ProgramOutcome::kTimedOut},
      {"SILK-DOUBLE:SPAWN-END", std::chrono::seconds(60), ProgramOutcome::kExited},
  };
  // The first case has to run into its 3-second limit; in the second the program exits by itself,
  // so its child must be ended without a timeout.
  for (const ChildCase& c : cases) {
    // Both cases share this path, and a process id left by the first would let the second pass at
    // once.
    removeFile(output_ + ".child");
    const ProgramResult result = runDouble(c.content, c.limit);
    EXPECT_EQ(result.outcome, c.outcome) << c.content;
    EXPECT_TRUE(holderEnds(output_ + ".child")) << c.content;
  }
}

}  // namespace
}  // namespace vantor::platform
