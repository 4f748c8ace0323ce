/*
 * Runs the file routines on real files and folders, with a scratch directory for each test or
 * table case so that none sees another's leftovers. Path literals hold code page 936 bytes, in
 * which the second byte of a character can equal a backslash. Results are checked on the disk as
 * well as by return value, and INI edits are compared byte for byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "services/file_routines.h"
#include "support/files_scratch.h"

namespace vantor::services {
namespace {

TEST(FileRoutinesTest, AnsiToWide) {
  initPathCodePage();
  EXPECT_EQ(pathCodePage(), 936u);
  // Without the flag the result carries a counted null at its end, so two characters give length
  // 3. Nulls inside the text are kept too: "a\0b" becomes 4 units. With the flag the text stops at
  // its first null, and empty input stays empty in the default form.
  EXPECT_EQ(ansiToWide("配置"), std::u16string(u"配置\0", 3));
  EXPECT_EQ(ansiToWide("配置", true), u"配置");
  EXPECT_EQ(ansiToWide(""), u"");
  EXPECT_EQ(ansiToWide(std::string("a\0b", 3)), std::u16string(u"a\0b\0", 4));
  EXPECT_EQ(ansiToWide(std::string("a\0b", 3), true), u"a");
}

TEST(FileRoutinesTest, DirectoryExists) {
  testing::ScratchDirectory scratch;
  ASSERT_TRUE(platform::writeFileBytes(scratch.join("配置.ini"), "x"));
  EXPECT_TRUE(directoryExists(scratch.path()));
  EXPECT_FALSE(directoryExists(scratch.join("配置.ini"))) << "a file is no folder";
  EXPECT_FALSE(directoryExists(scratch.join("无")));
}

TEST(FileRoutinesTest, CreateDirectoryPathCreatesEveryLevel) {
  testing::ScratchDirectory scratch;
  // "誠" ends with the byte of a backslash, which separates no levels.
  const std::string path = scratch.join("plugin_data\\Qd·Vantor·后端\\誠誠\\voice");
  ASSERT_TRUE(createDirectoryPath(path));
  EXPECT_TRUE(directoryExists(scratch.join("plugin_data\\Qd·Vantor·后端\\誠誠")));
  EXPECT_TRUE(createDirectoryPath(path)) << "all levels exist";
  // A separator at the end adds no further level.
  EXPECT_TRUE(createDirectoryPath(scratch.join("a\\b\\")));
  EXPECT_TRUE(directoryExists(scratch.join("a\\b")));
  // Forward slashes separate levels as well, and two in a row count as one.
  EXPECT_TRUE(createDirectoryPath(scratch.join("c//d")));
  EXPECT_TRUE(directoryExists(scratch.join("c\\d")));
  EXPECT_FALSE(createDirectoryPath(""));
}

TEST(FileRoutinesTest, CreateDirectoryPathOverAFileFails) {
  testing::ScratchDirectory scratch;
  ASSERT_TRUE(platform::writeFileBytes(scratch.join("f"), "x"));
  // A file blocks the path both as a parent and, in the next check, as the last level: success
  // means that a folder stands there, not merely that the name exists.
  EXPECT_FALSE(createDirectoryPath(scratch.join("f\\g")));
  EXPECT_FALSE(createDirectoryPath(scratch.join("f")));
}

TEST(FileRoutinesTest, CreateDirectoryPathCreatesTheFirstLevelOfARelativePath) {
  testing::ScratchDirectory scratch;
  // Declared after the scratch directory and so destroyed before it; Windows does not remove a
  // folder that is still a process's current directory.
  testing::ScopedCurrentDirectory inside(scratch.native());
  ASSERT_TRUE(createDirectoryPath("缓存\\x"));
  EXPECT_TRUE(directoryExists(scratch.join("缓存")));
  EXPECT_TRUE(directoryExists(scratch.join("缓存\\x")));
  EXPECT_TRUE(createDirectoryPath("y"));
  EXPECT_TRUE(directoryExists(scratch.join("y")));
}

TEST(FileRoutinesTest, DeleteFile) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("待记录.txt");
  ASSERT_TRUE(platform::writeFileBytes(file, "a/"));
  deleteFile(file);
  EXPECT_FALSE(platform::fileExists(file));
  deleteFile(file);  // a missing file is no error
}

// One deletion with the exact bytes before and after it. A null in the last field also demands
// that deleting from a missing file does not create one.
struct DeleteIniKeyCase {
  const char* what;
  const char* before;  // null: no file
  const char* section;
  const char* key;
  const char* after;  // null: no file
};

TEST(FileRoutinesTest, DeleteIniKeyByteForByte) {
  const DeleteIniKeyCase cases[] = {
      {"middle of three", "[bot]\r\n1=a\r\n2=b\r\n3=c\r\n", "bot", "2", "[bot]\r\n1=a\r\n3=c\r\n"},
      {"other sections untouched", "[x]\r\n2=q\r\n[bot]\r\n2=b\r\n[y]\r\n2=r\r\n", "bot", "2",
       "[x]\r\n2=q\r\n[bot]\r\n[y]\r\n2=r\r\n"},
      {"value equal to the old marker", "[bot]\r\n1=Mark2928198601074334\r\n2=b\r\n", "bot", "2",
       "[bot]\r\n1=Mark2928198601074334\r\n"},
      {"LF-only file", "[bot]\n1=a\n2=b\n3=c\n", "bot", "2", "[bot]\n1=a\n3=c\n"},
      {"missing key", "[bot]\r\n1=a\r\n", "bot", "9", "[bot]\r\n1=a\r\n"},
      {"missing section", "[x]\r\n1=a\r\n", "bot", "9", "[x]\r\n1=a\r\n[bot]\r\n"},
      {"missing file", nullptr, "bot", "1", nullptr},
      {"injected key", "[bot]\r\n1=a\r\n", "bot", "1=a", "[bot]\r\n1=a\r\n"},
  };
  for (const DeleteIniKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDirectory scratch;
    const std::string file = scratch.join("记录.txt");
    if (c.before != nullptr) {
      ASSERT_TRUE(platform::writeFileBytes(file, c.before));
    }
    deleteIniKey(file, c.section, c.key);
    // Existence is compared first, because only a file that should exist has bytes to compare.
    EXPECT_EQ(platform::fileExists(file), c.after != nullptr);
    if (c.after != nullptr) {
      EXPECT_EQ(platform::readFileBytes(file), c.after);
    }
  }
}

}  // namespace
}  // namespace vantor::services
