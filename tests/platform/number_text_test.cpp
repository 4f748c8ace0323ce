/*
 * Pins the exact text of formatted numbers: doubles as printf's %.13g writes them, and integers in
 * plain decimal up to the ends of the 64-bit range.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantor::platform {
namespace {

TEST(NumberTextTest, DoubleLikePrintfG13) {
  // Thirteen significant digits are the limit: 1234567890123 just fits, while 12345678901234 has
  // one more, so it turns to exponent form and loses its final 4.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {123456789012.0, "123456789012"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+13"},
      {1e21, "1e+21"},
      {1.5e-7, "1.5e-07"},
      {1.0 / 3.0, "0.3333333333333"},
      {-2.25, "-2.25"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDoubleG13(c.value), c.text) << c.text;
  }
  EXPECT_EQ(formatDoubleG13(std::nan("")), "nan");
}

TEST(NumberTextTest, Integers) {
  EXPECT_EQ(formatInteger(0), "0");
  EXPECT_EQ(formatInteger(-12), "-12");
  // The minimum has no positive counterpart in int64_t, so negating it before formatting would
  // overflow.
  EXPECT_EQ(formatInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(formatUnsigned(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
}

}  // namespace
}  // namespace vantor::platform
