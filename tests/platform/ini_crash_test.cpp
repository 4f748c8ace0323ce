// A process killed in the middle of INI writes leaves the file whole: the old
// text or the new one, never a mix or a cut. POSIX backend only (it forks).
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/files_scratch.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vantor::platform {
namespace {

TEST(IniCrashTest, PosixBackendKilledWriterLeavesAWholeFile) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork";
#else
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("机器人.txt");
  const std::string filler(4000, 'f');
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text += "[group" + std::to_string(i) + "]\r\nfiller=" + filler + "\r\n";
  }
  ASSERT_TRUE(writeFileBytes(file, text));
  const IniFile ini(file);
  ASSERT_TRUE(ini.write("group499", "记录时间", "0"));
  for (int round = 0; round < 4; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int value = 1;; ++value) {
        // The parent kills this child mid-write; no result is ever looked at.
        (void)ini.write("group499", "记录时间", std::to_string(value % 2));
      }
    }
    usleep(static_cast<useconds_t>(3000 + round * 4000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string value = ini.read("group499", "记录时间");
    EXPECT_TRUE(value == "0" || value == "1") << value;
    EXPECT_EQ(ini.read("group0", "filler"), filler);
    EXPECT_EQ(readFileBytes(file).size(), text.size() + std::string("记录时间=0\r\n").size());
  }
#endif
}

}  // namespace
}  // namespace vantor::platform
