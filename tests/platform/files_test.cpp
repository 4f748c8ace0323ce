/*
 * Checks the file helpers on real files in scratch folders, with paths in GBK. The tests cover
 * reading, writing, creating, removing and replacing files, then path identity and the
 * executable's folder. Replacing is also tested on Windows against a second handle that blocks it,
 * once for good and once for a short time.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_scratch.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#endif

namespace vantor::platform {
namespace {

// "誠" is D5 5C in GBK: its second byte is a backslash, which must not split the
// path. "缓存" and "记录.txt" are names the plugin uses.
constexpr const char* kBackslashTrail = "誠";

TEST(FilesTest, BytesRoundTripOnGbkPaths) {
  testing::ScratchDirectory scratch;
  const std::string folder = scratch.join(std::string("缓存") + kBackslashTrail);
  ASSERT_TRUE(createDirectory(folder));
  const std::string file = folder + "\\记录.txt";
  // The length is given because the second byte is zero, which would otherwise end the text after
  // "a".
  const std::string bytes("a\0b\r\n\xFF", 6);
  ASSERT_TRUE(writeFileBytes(file, bytes));
  EXPECT_EQ(readFileBytes(file), bytes);
  std::string read;
  EXPECT_TRUE(readFileBytes(folder + "/记录.txt", &read)) << "slashes work as well";
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(writeFileBytes(file, "x"));
  EXPECT_EQ(readFileBytes(file), "x") << "a write truncates";
}

TEST(FilesTest, MissingFileReadsAsNoBytes) {
  testing::ScratchDirectory scratch;
  // The old content shows that a failed read clears the output instead of leaving it alone.
  std::string read = "stale";
  EXPECT_FALSE(readFileBytes(scratch.join("无.txt"), &read));
  EXPECT_EQ(read, "");
  EXPECT_EQ(readFileBytes(scratch.join("无.txt")), "");
  EXPECT_FALSE(readFileBytes(scratch.path(), &read)) << "a folder is no file";
}

TEST(FilesTest, ExistenceTestsTellFilesFromFolders) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("配置.ini");
  const std::string folder = scratch.join("voice");
  // An empty file still counts as existing.
  ASSERT_TRUE(writeFileBytes(file, ""));
  ASSERT_TRUE(createDirectory(folder));
  EXPECT_TRUE(fileExists(file));
  EXPECT_FALSE(isDirectory(file));
  EXPECT_TRUE(isDirectory(folder));
  EXPECT_FALSE(fileExists(folder));
  EXPECT_FALSE(fileExists(scratch.join("无")));
  EXPECT_FALSE(isDirectory(scratch.join("无")));
}

TEST(FilesTest, CreateDirectoryMakesOneLevel) {
  testing::ScratchDirectory scratch;
  EXPECT_FALSE(createDirectory(scratch.join("a\\b"))) << "the parent is missing";
  EXPECT_TRUE(createDirectory(scratch.join("a")));
  EXPECT_FALSE(createDirectory(scratch.join("a"))) << "it exists already";
  EXPECT_TRUE(createDirectory(scratch.join("a\\b")));
}

// Creation fails if the name is taken, by a file or by a folder, so true means that this call made
// the file.
TEST(FilesTest, CreateNewFileNeverTakesAnExistingName) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("缓存qd_1.mp3");
  EXPECT_TRUE(createNewFile(file));
  EXPECT_TRUE(fileExists(file));
  EXPECT_EQ(readFileBytes(file), "");
  ASSERT_TRUE(writeFileBytes(file, "voice"));
  EXPECT_FALSE(createNewFile(file));
  EXPECT_EQ(readFileBytes(file), "voice") << "the existing file stays as it was";
  EXPECT_FALSE(createNewFile(scratch.path())) << "a folder's name is taken too";
  EXPECT_FALSE(createNewFile(scratch.join("无\\x.mp3"))) << "the folder is missing";
}

TEST(FilesTest, RemoveFile) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("待记录.txt");
  ASSERT_TRUE(writeFileBytes(file, "x/"));
  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(fileExists(file));
  EXPECT_FALSE(removeFile(file));
}

TEST(FilesTest, ReplaceFileBytes) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("记录.txt");
  EXPECT_TRUE(replaceFileBytes(file, "new file"));
  EXPECT_EQ(readFileBytes(file), "new file");
  EXPECT_TRUE(replaceFileBytes(file, "replaced"));
  EXPECT_EQ(readFileBytes(file), "replaced");
  // Counting the folder's entries shows that a replace leaves nothing beside the target, whether
  // it succeeds or fails.
  EXPECT_EQ(scratch.entryCount(), 1u) << "no temporary file is left";
  EXPECT_FALSE(replaceFileBytes(scratch.join("无\\x.txt"), "x"));
  EXPECT_EQ(scratch.entryCount(), 1u);
}

#ifdef _WIN32
// Another process (a virus scanner, an editor) holding the file open without
// delete sharing, as long as the object lives.
class HeldWithoutDeleteSharing {
 public:
  // Other handles may read and write the file, but without FILE_SHARE_DELETE Windows refuses to
  // delete it or rename over it while this handle is open.
  explicit HeldWithoutDeleteSharing(const std::filesystem::path& file)
      : handle_(CreateFileW(file.wstring().c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  // A copy would close the same handle a second time.
  HeldWithoutDeleteSharing(const HeldWithoutDeleteSharing&) = delete;
  HeldWithoutDeleteSharing& operator=(const HeldWithoutDeleteSharing&) = delete;
  ~HeldWithoutDeleteSharing() { release(); }

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Resetting the handle makes a second call harmless, which the destructor relies on after an
  // early release.
  void release() {
    if (held()) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }

 private:
  HANDLE handle_;
};

TEST(FilesTest, ReplaceOfAHeldFileFailsWholeAfterItsRetries) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("held.ini");
  ASSERT_TRUE(writeFileBytes(file, "old"));
  // Declared after scratch and so destroyed before it, which closes the handle while the folder
  // object still exists.
  HeldWithoutDeleteSharing holder(scratch.native() / "held.ini");
  ASSERT_TRUE(holder.held());
  EXPECT_FALSE(replaceFileBytes(file, "new"));
  // The holder shares reading, so the old content can be checked while the file is still held.
  EXPECT_EQ(readFileBytes(file), "old");
  EXPECT_EQ(scratch.entryCount(), 1u) << "no temporary file is left";
}

// The first attempts meet the open handle; about 100 ms later the other thread closes it, and a
// later retry succeeds.
TEST(FilesTest, ReplaceWaitsForAHolderThatLetsGo) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("held.ini");
  ASSERT_TRUE(writeFileBytes(file, "old"));
  HeldWithoutDeleteSharing holder(scratch.native() / "held.ini");
  ASSERT_TRUE(holder.held());
  // Well inside the replace's retry time.
  std::thread releaser([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.release();
  });
  const bool replaced = replaceFileBytes(file, "new");
  // The join comes before any check and before holder is destroyed: release and the destructor
  // both change the handle without a lock, and destroying a thread that was not joined ends the
  // program.
  releaser.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(readFileBytes(file), "new");
  EXPECT_EQ(scratch.entryCount(), 1u);
}
#endif

TEST(FilesTest, PathIdentityJoinsSpellingsOfOnePath) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.join("配置.ini");
  // The second spelling reduces to the first: "." drops out, ".." cancels x, and the slash counts
  // as a backslash. The test never creates x.
  EXPECT_EQ(pathIdentity(file), pathIdentity(scratch.path() + "/./x\\..\\配置.ini"));
  EXPECT_NE(pathIdentity(file), pathIdentity(scratch.join("记录.txt")));
}

TEST(FilesTest, RunDirectoryIsTheExecutablesFolder) {
  const std::string folder = runDirectory();
  ASSERT_FALSE(folder.empty());
  // The folder comes without a trailing separator, so callers add one before a name, as the next
  // test does.
  EXPECT_NE(folder.back(), '\\');
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(isDirectory(folder));
}

TEST(FilesTest, EnterRunDirectoryMakesRelativePathsResolveThere) {
  testing::ScratchDirectory scratch;
  testing::ScopedCurrentDirectory restore(scratch.native());
  // The current directory belongs to the whole process, so this call changes how relative paths
  // resolve in all its threads.
  ASSERT_TRUE(enterRunDirectory());
  const std::string name = "vantor-run-directory-probe.txt";
  ASSERT_TRUE(writeFileBytes(name, "x"));
  // The file was written by its bare name; finding it by its full path proves where that name
  // resolved.
  EXPECT_TRUE(fileExists(runDirectory() + "\\" + name));
  // The probe lies in the executable's folder, not in the scratch folder, so the test removes it
  // itself.
  EXPECT_TRUE(removeFile(name));
}

}  // namespace
}  // namespace vantor::platform
