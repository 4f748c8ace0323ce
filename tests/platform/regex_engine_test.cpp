/*
 * Checks the regular expression engine through its two operations, execute and replace: match
 * positions, failure on a malformed pattern, and the $ sequences of a replacement. On Windows it
 * also checks the guard that initialises COM for a thread, on fresh threads so that each test
 * starts without COM and leaves the test runner's thread alone.
 */
#include "platform/regex_engine.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <objbase.h>

#include "platform/win32/com_initialization.h"
#endif

namespace vantor::platform {
namespace {

TEST(RegexEngineTest, SpansCountUtf16Units) {
  RegexEngine engine;
  std::vector<RegexMatch> matches;
  ASSERT_TRUE(engine.execute(u"(中)(x)?", {false, false, true}, u"a中b中", &matches));
  ASSERT_EQ(matches.size(), 2u);
  // Counted in UTF-16 units, a中b中 has its second 中 at 3; UTF-8 bytes would give 5.
  EXPECT_EQ(matches[1].whole.offset, 3u);
  EXPECT_EQ(matches[1].whole.length, 1u);
  ASSERT_EQ(matches[1].groups.size(), 2u);
  EXPECT_TRUE(matches[1].groups[0].matched);
  EXPECT_EQ(matches[1].groups[0].offset, 3u);
  // The optional group took no part in the match but keeps its place in the list, with length 0.
  EXPECT_EQ(matches[1].groups[1].length, 0u);
}

TEST(RegexEngineTest, InvalidPatternFailsBothOperations) {
  RegexEngine engine;
  // Starts with one element so that the check for empty proves a failed call clears old results.
  std::vector<RegexMatch> matches(1);
  EXPECT_FALSE(engine.execute(u"a(", {}, u"a(", &matches));
  EXPECT_TRUE(matches.empty());
  EXPECT_FALSE(engine.replace(u"[", {}, u"[", u"x").has_value());
}

TEST(RegexEngineTest, ReplacementSequences) {
  RegexEngine engine;
  const RegexOptions global{false, false, true};
  EXPECT_EQ(engine.replace(u"(b)(c)", global, u"abcd", u"<$2$1>").value_or(u"?"), u"a<cb>d");
  EXPECT_EQ(engine.replace(u"c", global, u"abcd", u"[$`|$']").value_or(u"?"), u"ab[ab|d]d");
  // There is no group 5, and neither $x nor a final $ is a sequence, so all three stay as literal
  // text.
  EXPECT_EQ(engine.replace(u"c", global, u"abcd", u"$5$x$").value_or(u"?"), u"ab$5$x$d");
}

#ifdef _WIN32
// The query also succeeds on an uninitialised thread while another thread holds the multi-threaded
// apartment, so these tests need a process without one.
bool comInitialisedOnThisThread() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier));
}

// The guard pairs CoInitialize with CoUninitialize on its thread and never
// releases an initialisation that failed, such as on a thread already in the
// multi-threaded apartment.
TEST(ComInitializationTest, ReleasesOnlyWhatItInitialised) {
  std::thread([] {
    ASSERT_FALSE(comInitialisedOnThisThread());
    {
      ComInitialization com;
      EXPECT_TRUE(com.initialised());
      EXPECT_TRUE(comInitialisedOnThisThread());
    }
    EXPECT_FALSE(comInitialisedOnThisThread());

    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      // The guard asks for a single-threaded apartment, which this thread can no longer enter; the
      // refused call adds no count to release.
      ComInitialization com;
      EXPECT_FALSE(com.initialised());
      RegexEngine engine;
      std::vector<RegexMatch> matches;
      EXPECT_TRUE(engine.execute(u"b", {}, u"ab", &matches)) << "COM of the thread serves";
      EXPECT_EQ(matches.size(), 1u);
    }
    EXPECT_TRUE(comInitialisedOnThisThread()) << "the caller's COM is left alone";
    CoUninitialize();
  }).join();
}

TEST(ComInitializationTest, NestsInsideTheCallersInitialisation) {
  std::thread([] {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
      ComInitialization com;
      EXPECT_TRUE(com.initialised()) << "S_FALSE counts and is released";
    }
    EXPECT_TRUE(comInitialisedOnThisThread());
    CoUninitialize();
    // One call by the owner is enough to end COM here, which shows that the guard gave back its
    // own count.
    EXPECT_FALSE(comInitialisedOnThisThread());
  }).join();
}
#endif

}  // namespace
}  // namespace vantor::platform
