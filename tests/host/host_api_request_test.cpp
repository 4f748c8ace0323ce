/*
 * Checks how a request text is built: fields are joined by a separator, which is first removed
 * from free texts.
 */
#include "host/host_api_request.h"

#include <gtest/gtest.h>

namespace vantor::host {
namespace {

// In "%@#be%@#bee#@%e#@%" removing the middle leaves a complete separator again, so removal must
// repeat until none is left.
TEST(RemoveSeparatorTest, RemovesEveryOccurrenceIncludingOnesThatRemovalMakes) {
  const std::string_view separator = "%@#bee#@%";
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"%@#bee#@%", ""},
      {"a%@#bee#@%b%@#bee#@%c", "abc"},
      {"%@#bee#@%%@#bee#@%", ""},
      {"%@#be%@#bee#@%e#@%", ""},
      {"%@#b%@#be%@#bee#@%e#@%ee#@%x", "x"},
      {"%@#bee#@", "%@#bee#@"},
      {"中%@#bee#@%文", "中文"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(removeSeparator(c.text, separator), c.expected) << c.text;
  }
  // An empty separator matches everywhere, so it must leave the text alone.
  EXPECT_EQ(removeSeparator("a%b", ""), "a%b");
}

TEST(HostApiRequestTest, JoinsFieldsAfterTheCallNumber) {
  HostApiRequest request("|", 34);
  request.appendField("p1");
  request.appendText("");
  request.appendText("x|y");
  request.appendInteger(-1);
  request.appendField("a|b");  // key values are the host's own and stay whole
  request.appendEnd();
  EXPECT_EQ(request.text(), "34|p1||xy|-1|a|b|");
}

}  // namespace
}  // namespace vantor::host
