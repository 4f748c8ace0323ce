/*
 * Checks the pending group list against the exact bytes of its file, where a slash ends each
 * entry, the newest stands first and duplicates are kept. The list's methods take a
 * PendingListLock as proof of access, so a case builds the lock before it touches the list. With a
 * lock that was not obtained, changes do nothing and questions get the answers of an empty list.
 * Text after the last slash is no entry, yet it survives a removal.
 */
#include "core/pending_group_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "support/files_scratch.h"

namespace vantor::core {
namespace {

using std::chrono::milliseconds;

class PendingGroupListTest : public ::testing::Test {
 protected:
  std::string file() const { return scratch_.join("待记录.txt"); }
  // A failed write ends only this helper, not the case that called it; the failure is still
  // reported.
  void put(const std::string& bytes) { ASSERT_TRUE(platform::writeFileBytes(file(), bytes)); }
  std::string bytes() const { return platform::readFileBytes(file()); }

  // Declared before list_, whose initialiser uses its path; swapping the two would read a scratch
  // folder not yet built.
  testing::ScratchDirectory scratch_;
  PendingGroupList list_{scratch_.path() + "\\"};
};

// An empty openid and one with a slash are refused: "C/D" would read back as the two entries C and
// D.
TEST_F(PendingGroupListTest, AddPutsTheNewestFirstAndKeepsDuplicates) {
  const PendingListLock lock;
  ASSERT_TRUE(lock.held());
  list_.add(lock, "B");
  list_.add(lock, "A");
  list_.add(lock, "A");
  EXPECT_EQ(bytes(), "A/A/B/");
  list_.add(lock, "");
  list_.add(lock, "C/D");
  EXPECT_EQ(bytes(), "A/A/B/");
}

// Whole entries are compared, never parts of one. "/A//B/" holds an empty entry, A, an empty entry
// and B, so removing A leaves "//B/". In "A/B" the B has no closing slash and cannot be removed.
TEST_F(PendingGroupListTest, RemoveDropsEqualEntriesOnly) {
  struct Case {
    const char* what;
    std::string before;
    std::string openid;
    std::string after;
  };
  const Case cases[] = {
      {"the newest", "A/B/", "A", "B/"},
      {"the last", "B/", "B", ""},
      {"the oldest", "A/B/", "B", "A/"},
      {"every duplicate", "G/X/G/G/", "G", "X/"},
      {"a suffix of a longer entry", "XAB/B/", "B", "XAB/"},
      {"a prefix of a longer entry", "ABX/AB/", "AB", "ABX/"},
      {"inside a longer entry", "xAx/", "A", "xAx/"},
      {"an entry not listed", "A/B/", "C", "A/B/"},
      {"empty entries stay", "/A//B/", "A", "//B/"},
      {"a trailing piece stays", "A/B/tail", "A", "B/tail"},
      {"a trailing piece is no entry", "A/B", "B", "A/B"},
      {"a list without a slash", "AB", "AB", "AB"},
      {"an empty openid", "A//B/", "", "A//B/"},
      {"an openid with a slash", "A/B/", "A/B", "A/B/"},
      {"a bare slash", "A//", "/", "A//"},
  };
  const PendingListLock lock;
  for (const Case& c : cases) {
    put(c.before);
    list_.remove(lock, c.openid);
    EXPECT_EQ(bytes(), c.after) << c.what;
  }
}

// Empty entries are skipped, so "//A/" has A as its newest and "///" counts as empty. In this
// table newest gives empty text exactly where isEmpty is true.
TEST_F(PendingGroupListTest, ReadersSeeEntriesSplitAtSlashes) {
  struct Case {
    std::string text;
    bool empty;
    std::string newest;
  };
  const Case cases[] = {
      {"A/B/", false, "A"}, {"B/", false, "B"},     {"", true, ""},     {"/", true, ""},
      {"///", true, ""},    {"//A/", false, "A"},   {"\r\n", true, ""}, {"AB", true, ""},
      {"/AB", true, ""},    {"A/tail", false, "A"},
  };
  const PendingListLock lock;
  for (const Case& c : cases) {
    put(c.text);
    EXPECT_EQ(list_.isEmpty(lock), c.empty) << c.text;
    EXPECT_EQ(list_.newest(lock), c.newest) << c.text;
  }
}

// The empty piece between the two slashes does not make an empty openid pending, and "tail" lacks
// its closing slash.
TEST_F(PendingGroupListTest, PendingMeansAnEqualEntry) {
  put("XAB/B//tail");
  const PendingListLock lock;
  EXPECT_TRUE(list_.isPending(lock, "XAB"));
  EXPECT_TRUE(list_.isPending(lock, "B"));
  EXPECT_FALSE(list_.isPending(lock, "AB"));
  EXPECT_FALSE(list_.isPending(lock, "X"));
  EXPECT_FALSE(list_.isPending(lock, "tail"));
  EXPECT_FALSE(list_.isPending(lock, ""));
  EXPECT_FALSE(list_.isPending(lock, "B/"));
}

// Only add creates the file. Removing from a missing list leaves it missing, and deleting it twice
// is harmless.
TEST_F(PendingGroupListTest, MissingFileIsTheEmptyList) {
  const PendingListLock lock;
  EXPECT_TRUE(list_.isEmpty(lock));
  EXPECT_EQ(list_.newest(lock), "");
  EXPECT_FALSE(list_.isPending(lock, "A"));
  list_.remove(lock, "A");
  EXPECT_FALSE(platform::fileExists(file()));
  list_.deleteFile(lock);
  list_.add(lock, "A");
  EXPECT_EQ(bytes(), "A/");
  list_.deleteFile(lock);
  EXPECT_FALSE(platform::fileExists(file()));
}

// Removing the last entry leaves an empty file in place; only deleteFile takes the file away.
TEST_F(PendingGroupListTest, TakeAndRemoveInOrder) {
  put("A/B/");
  const PendingListLock lock;
  EXPECT_EQ(list_.newest(lock), "A");
  list_.remove(lock, "A");
  EXPECT_EQ(bytes(), "B/");
  EXPECT_EQ(list_.newest(lock), "B");
  list_.remove(lock, "B");
  EXPECT_TRUE(platform::fileExists(file()));
  EXPECT_EQ(bytes(), "");
  EXPECT_TRUE(list_.isEmpty(lock));
}

TEST_F(PendingGroupListTest, AnotherThreadDoesNotGetAHeldLock) {
  put("A/");
  const PendingListLock lock;
  ASSERT_TRUE(lock.held());
  // Starts as the wrong answer, so the check passes only if the thread really stored its result.
  bool otherHeld = true;
  std::thread other([&] {
    // A wait of zero gives up at once instead of sitting out the default wait.
    const PendingListLock late(milliseconds(0));
    otherHeld = late.held();
    // Without the lock nothing is read or written.
    list_.add(late, "X");
    list_.remove(late, "A");
    list_.deleteFile(late);
    EXPECT_TRUE(list_.isEmpty(late));
    EXPECT_EQ(list_.newest(late), "");
    EXPECT_FALSE(list_.isPending(late, "A"));
  });
  other.join();
  EXPECT_FALSE(otherHeld);
  EXPECT_EQ(bytes(), "A/");
}

TEST_F(PendingGroupListTest, TheLockIsFreeAgainOnceReleased) {
  { const PendingListLock first; }
  bool secondHeld = false;
  // The temporary lock is released at the end of this statement. It is tried on another thread, as
  // in the case above, where a held lock was refused.
  std::thread other([&] { secondHeld = PendingListLock(milliseconds(0)).held(); });
  other.join();
  EXPECT_TRUE(secondHeld);
}

}  // namespace
}  // namespace vantor::core
