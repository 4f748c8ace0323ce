/*
 * Checks two string functions against fixed values: one glues a file or folder name onto a
 * directory, the other decides whether a name may be used for a data file. Neither test shares
 * state with the other, so they can run alone or in either order.
 */
#include "core/data_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::core {
namespace {

TEST(DataDirectoryTest, NamesAreJoinedToTheDirectory) {
  EXPECT_EQ(dataFilePath("C:\\run\\plugin_data\\Qd\\", kPluginConfigFileName),
            "C:\\run\\plugin_data\\Qd\\配置.ini");
  // The join adds no separator, so the directory has to end in one already; an empty directory
  // gives the bare name.
  EXPECT_EQ(dataFilePath("d\\", "102000001.txt"), "d\\102000001.txt");
  EXPECT_EQ(dataFilePath("", kVoiceCacheFolderName), "缓存");
}

TEST(DataDirectoryTest, FileNameCheck) {
  struct Case {
    std::string name;
    bool safe;
  };
  // Length counts bytes: 64 sevens pass, 65 fail. Device names fail in either letter case and with
  // an extension, while COM0, COM10 and nul1 pass. The explicit length 3 keeps the NUL inside
  // "a\0b".
  const Case cases[] = {
      {"102000001", true},
      {"1", true},
      {std::string(64, '7'), true},
      {"bot.name", true},
      {"机器人", true},
      {" 102", true},
      {"CONSOLE", true},
      {"COM0", true},
      {"COM10", true},
      {"LPT", true},
      {"nul1", true},
      {"xcon", true},
      {"", false},
      {std::string(65, '7'), false},
      {"..\\x", false},
      {"..\\..\\x", false},
      {"a/b", false},
      {"a\\b", false},
      {"c:x", false},
      {"C:\\x", false},
      {"x:stream", false},
      {"a*", false},
      {"a?", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"a\x1F", false},
      {".", false},
      {"..", false},
      {"x.", false},
      {"x ", false},
      {"CON", false},
      {"con", false},
      {"con.txt", false},
      {"Con.tar.gz", false},
      {"CON .txt", false},
      {"NUL", false},
      {"nul.txt", false},
      {"PRN", false},
      {"aux", false},
      {"COM1", false},
      {"com9.log", false},
      {"LPT1", false},
      {"lpt9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSafeDataFileName(c.name), c.safe) << c.name;
  }
}

}  // namespace
}  // namespace vantor::core
