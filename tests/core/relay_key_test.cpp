/*
 * Checks the relay key from drawing its number to storing and masking it. ensureRelayKey joins a
 * prefix and a drawn six-digit number, stores the result through PluginConfig and returns the
 * stored key on later calls. The masking functions are tested alone, without a data directory.
 */
#include "core/relay_key.h"

#include <gtest/gtest.h>

#include <set>

#include "core/plugin_config.h"
#include "core_fixture.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;
using testing::kTestAppId;

struct MaskCase {
  std::string_view key;
  std::string_view masked;
};

// Each hidden character gives one star, and the part after the last separator decides: 123456
// becomes four stars and 56, while 12 is hidden whole. Double-byte characters count once, so five
// characters after Cz_ leave three stars and 34.
TEST(RelayKeyMask, KeepsThePrefixAndTheLastTwoCharacters) {
  const MaskCase cases[] = {
      {"Cz_123456", "Cz_****56"},
      {"102030_654321", "102030_****21"},
      {"a_b_123456", "a_b_****56"},  // the last "_" counts
      {"123456", "****56"},          // no "_": all but the last two
      {"Cz_12", "Cz_**"},            // too short to show anything
      {"Cz_", "Cz_"},
      {"", ""},
      {"Cz_12\xb0\x5f"
       "34",
       "Cz_***34"},                                             // a trail byte "_" is no separator
      {"Cz_\xc4\xe3\xba\xc3\xb0\xa1", "Cz_*\xba\xc3\xb0\xa1"},  // characters, not bytes
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(maskRelayKey(c.key), c.masked) << c.key;
  }
}

TEST(RelayKeyMask, MasksEveryOccurrenceInAText) {
  EXPECT_EQ(maskRelayKeyIn("ws://h/Cz_123456 and Cz_123456.", "Cz_123456"),
            "ws://h/Cz_****56 and Cz_****56.");
  EXPECT_EQ(maskRelayKeyIn("no key here", "Cz_123456"), "no key here");
  // An empty key would match at each position, so the text must come back unchanged.
  EXPECT_EQ(maskRelayKeyIn("text", ""), "text");
}

TEST(RelayKeyNumber, SixDigitsFromTheWholeRange) {
  // Numbers start at 100000, so a leading 0 cannot occur and nine different digits are the full
  // set.
  std::set<char> firstDigits;
  for (int i = 0; i < 2000; ++i) {
    const std::optional<std::string> number = drawRelayKeyNumber();
    ASSERT_TRUE(number);
    ASSERT_EQ(number->size(), 6u) << *number;
    const int value = std::stoi(*number);
    ASSERT_GE(value, 100000);
    ASSERT_LE(value, 999999);
    firstDigits.insert(number->front());
  }
  // 2000 uniform draws leave no leading digit 1-9 out (chance about 9e-96).
  EXPECT_EQ(firstDigits.size(), 9u);
}

class RelayKeyFileTest : public CoreFixture {};

// The length of 9 is the three characters of Cz_ plus six digits. A second call must return the
// stored key, since a new draw would change it.
TEST_F(RelayKeyFileTest, CzKeyIsWrittenOnceAndThenKept) {
  const std::string first = ensureRelayKey(dataDirectory(), host::HostKind::kCz, "Cz");
  ASSERT_EQ(first.size(), 9u);
  EXPECT_TRUE(first.starts_with("Cz_")) << first;
  EXPECT_EQ(first.find_first_not_of("0123456789", 3), std::string::npos) << first;
  EXPECT_EQ(PluginConfig(dataDirectory()).relayKey("Cz"), first);

  EXPECT_EQ(ensureRelayKey(dataDirectory(), host::HostKind::kCz, "Cz"), first);
  EXPECT_EQ(currentRelayKey(), first);
}

TEST_F(RelayKeyFileTest, BeeKeyCarriesTheApplicationId) {
  const std::string key = ensureRelayKey(dataDirectory(), host::HostKind::kBee, kTestAppId);
  // The 7 is the underscore plus six digits.
  ASSERT_EQ(key.size(), kTestAppId.size() + 7);
  EXPECT_TRUE(key.starts_with(std::string(kTestAppId) + "_")) << key;
  EXPECT_EQ(PluginConfig(dataDirectory()).relayKey(kTestAppId), key);
}

// A stored key needs neither the prefix nor the digits to be kept.
TEST_F(RelayKeyFileTest, AStoredKeyOfAnyFormIsLeftAlone) {
  ASSERT_TRUE(PluginConfig(dataDirectory()).writeRelayKey("Cz", "operator-chosen"));
  EXPECT_EQ(ensureRelayKey(dataDirectory(), host::HostKind::kCz, "Cz"), "operator-chosen");
}

}  // namespace
}  // namespace vantor::core
