/*
 * Exercises the file that maps group numbers to openids, with the application id as section, the
 * group number as key and the openid as value. Tests seed it with exact bytes or through bind,
 * then check answers or the bytes left behind, so line ends, blanks and notes count too. Lookups
 * go by section and key, while the presence check searches the raw text.
 */
#include "core/group_binding_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/files_scratch.h"

namespace vantor::core {
namespace {

class GroupBindingFileTest : public ::testing::Test {
 protected:
  std::string file() const { return scratch_.join("记录.txt"); }
  void put(const std::string& bytes) { ASSERT_TRUE(platform::writeFileBytes(file(), bytes)); }
  std::string bytes() const { return platform::readFileBytes(file()); }

  testing::ScratchDirectory scratch_;
  // Members are built in declaration order, so scratch_ has to stay above this one, whose
  // initializer reads its path.
  GroupBindingFile bindings_{scratch_.path() + "\\"};
};

TEST_F(GroupBindingFileTest, LookupOfBoundAndUnboundNumbers) {
  put("[102000001]\r\n8001=OPENID_A\r\n8002=OPENID_B\r\n[102000002]\r\n8001=OPENID_C\r\n");
  EXPECT_EQ(bindings_.lookup("102000001", "8001"), "OPENID_A");
  EXPECT_EQ(bindings_.lookup("102000001", "8002"), "OPENID_B");
  EXPECT_EQ(bindings_.lookup("102000002", "8001"), "OPENID_C");
  // Numbers belong to one bot: 8002 is bound for the first bot but not for the second. An unbound
  // number gives an empty string.
  EXPECT_EQ(bindings_.lookup("102000002", "8002"), "");
  EXPECT_EQ(bindings_.lookup("102000003", "8001"), "");
  EXPECT_EQ(bindings_.lookup("", "8001"), "");
  EXPECT_EQ(bindings_.lookup("102000001", ""), "");
}

TEST_F(GroupBindingFileTest, RebindingKeepsOneEntryWithTheNewOpenid) {
  ASSERT_TRUE(bindings_.bind("102000001", "8001", "OPENID_A"));
  ASSERT_TRUE(bindings_.bind("102000001", "8002", "OPENID_A"));
  // Two numbers may share an openid, so only the number decides what is replaced. 8001 keeps its
  // place above 8002.
  ASSERT_TRUE(bindings_.bind("102000001", "8001", "OPENID_B"));
  EXPECT_EQ(bytes(), "[102000001]\r\n8001=OPENID_B\r\n8002=OPENID_A\r\n");
  EXPECT_EQ(bindings_.lookup("102000001", "8001"), "OPENID_B");
}

TEST_F(GroupBindingFileTest, NothingIsBoundForAnEmptyOpenidOrARefusedName) {
  put("[102000001]\r\n8001=OPENID_A\r\n");
  EXPECT_FALSE(bindings_.bind("102000001", "8001", ""));
  EXPECT_FALSE(bindings_.bind("", "8001", "OPENID_B"));
  EXPECT_FALSE(bindings_.bind("102000001", "", "OPENID_B"));
  // These characters would change the file's structure: "=" ends a key early, a line break could
  // open a new section, and "]" closes a section name.
  EXPECT_FALSE(bindings_.bind("102000001", "80=01", "OPENID_B"));
  EXPECT_FALSE(bindings_.bind("102000001", "8001\r\n[x]", "OPENID_B"));
  EXPECT_FALSE(bindings_.bind("1020]00001", "8001", "OPENID_B"));
  EXPECT_EQ(bytes(), "[102000001]\r\n8001=OPENID_A\r\n");
}

TEST_F(GroupBindingFileTest, UnbindRemovesOnlyThatLine) {
  struct Case {
    const char* what;
    bool fileExists;
    std::string before;
    std::string appId;
    std::string group;
    std::string after;
  };
  const std::string twoBots =
      "; note\r\n[102000001]\r\n8001=OPENID_A\r\n8002 = OPENID_B \r\n\r\n[102000002]\r\n"
      "8001=OPENID_C\r\n";
  // A number missing from an existing section leaves the bytes alone, but an unknown bot gains an
  // empty section at the end. An empty name changes nothing.
  const Case cases[] = {
      {"a bound number", true, twoBots, "102000001", "8001",
       "; note\r\n[102000001]\r\n8002 = OPENID_B \r\n\r\n[102000002]\r\n8001=OPENID_C\r\n"},
      {"the key spelled with blanks", true, twoBots, "102000001", "8002",
       "; note\r\n[102000001]\r\n8001=OPENID_A\r\n\r\n[102000002]\r\n8001=OPENID_C\r\n"},
      {"the last line", true, twoBots, "102000002", "8001",
       "; note\r\n[102000001]\r\n8001=OPENID_A\r\n8002 = OPENID_B \r\n\r\n[102000002]\r\n"},
      {"a number never bound", true, twoBots, "102000001", "8003", twoBots},
      {"a bot without a section", true, twoBots, "102000003", "8001", twoBots + "[102000003]\r\n"},
      {"an empty group", true, twoBots, "102000001", "", twoBots},
      {"an empty application id", true, twoBots, "", "8001", twoBots},
  };
  for (const Case& c : cases) {
    // Rewrites the file for each case, so one removal doesn't carry over into the next.
    put(c.before);
    bindings_.unbind(c.appId, c.group);
    EXPECT_EQ(bytes(), c.after) << c.what;
  }
}

// Unlike a missing section, which gets added, a missing file stays missing.
TEST_F(GroupBindingFileTest, UnbindFromAMissingFileCreatesNothing) {
  bindings_.unbind("102000001", "8001");
  EXPECT_FALSE(platform::fileExists(file()));
}

// Section names, keys, values and fragments of them all match, with letter case respected, so an
// openid contained in a longer one counts as present. An empty text is answered with false,
// although a plain search would find it anywhere.
TEST_F(GroupBindingFileTest, PresenceIsAnyOccurrenceInTheText) {
  put("[102000001]\r\n8001=OPENID_A\r\n[OPENID_S]\r\nOPENID_K=x\r\n");
  EXPECT_TRUE(bindings_.mentions("OPENID_A"));
  EXPECT_TRUE(bindings_.mentions("OPENID_S"));
  EXPECT_TRUE(bindings_.mentions("OPENID_K"));
  EXPECT_TRUE(bindings_.mentions("ENID_"));
  EXPECT_FALSE(bindings_.mentions("openid_a"));
  EXPECT_FALSE(bindings_.mentions("OPENID_B"));
  EXPECT_FALSE(bindings_.mentions(""));
}

TEST_F(GroupBindingFileTest, MissingFileMentionsNothing) {
  EXPECT_FALSE(bindings_.mentions("OPENID_A"));
  EXPECT_EQ(bindings_.lookup("102000001", "8001"), "");
}

}  // namespace
}  // namespace vantor::core
