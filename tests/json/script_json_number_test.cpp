/*
 * Checks number conversion in both directions: doubles to text, text to doubles, and the scan that
 * measures how much of a text is a JSON number. The scan keeps to JSON's strict grammar, while
 * stringToScriptNumber takes the looser forms of JavaScript's Number, such as surrounding blanks,
 * radix prefixes and a bare leading point. Overflow gives an infinity, and text that is not a
 * number as a whole gives NaN.
 */
#include "json/script_json_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantor::json {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Expected texts are what node writes for String(value).
TEST(ScriptJsonNumberTest, WritesNumbersAsJavaScript) {
  // The cases sit on both sides of the switch to exponents: 1e20 is written out in full but 1e21
  // is not, and 0.000001 stays fixed while 1e-7 does not.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.2 + 0.1, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {-2.0 / 3, "-0.6666666666666666"},
      {100, "100"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {2.5e-7, "2.5e-7"},
      {0.000001, "0.000001"},
      {0.0000012345, "0.0000012345"},
      {1e-5 * 1.5, "0.000015000000000000002"},
      {1e20, "100000000000000000000"},
      {12345678901234567.0, "12345678901234568"},
      {9007199254740993.0, "9007199254740992"},
      {4294967295.0, "4294967295"},
      {-1234.5678e10, "-12345678000000"},
      {123.456, "123.456"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e100, "1e+100"},
      {-1e-100, "-1e-100"},
      {kInfinity, "Infinity"},
      {-kInfinity, "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatScriptNumber(c.value), c.text) << c.text;
  }
}

TEST(ScriptJsonNumberTest, ScansOnlyJsonNumbers) {
  // The length is that of the leading number, not of the whole text: "01" gives 1 and "12.5e+3,"
  // gives 7. A point or exponent without digits spoils the number before it, so "5." gives 0 and
  // not 1.
  const struct {
    const char16_t* text;
    size_t length;
  } cases[] = {
      {u"0", 1},   {u"-0", 2}, {u"12.5e+3,", 7}, {u"1E9]", 3}, {u"01", 1},
      {u"-", 0},   {u"+1", 0}, {u".5", 0},       {u"5.", 0},   {u"1e", 0},
      {u"1e+", 0}, {u"-a", 0}, {u"Infinity", 0}, {u"0x10", 1}, {u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scanJsonNumber(c.text), c.length);
  }
}

TEST(ScriptJsonNumberTest, ReadsDecimalsWithOverflowAndUnderflow) {
  EXPECT_EQ(readDecimalNumber(u"0.1"), 0.1);
  EXPECT_EQ(readDecimalNumber(u"-12.5e2"), -1250);
  EXPECT_EQ(readDecimalNumber(u"1e400"), kInfinity);
  // The written exponent alone does not decide the range: this is -1e309, which overflows although
  // 306 would fit.
  EXPECT_EQ(readDecimalNumber(u"-1000e306"), -kInfinity);
  EXPECT_EQ(readDecimalNumber(u"1e-400"), 0);
  // The value underflows to negative zero, which compares equal to zero, so the sign has to be
  // tested by itself.
  EXPECT_TRUE(std::signbit(readDecimalNumber(u"-0.00001e-320")));
  // The reverse case: the exponent is beyond a double's range, but the leading zeros bring the
  // value back to 1e300.
  EXPECT_EQ(readDecimalNumber(u"0.000000000000000000000000000001e330"), 1e300);
  EXPECT_EQ(readDecimalNumber(u"123456789012345678901234567890"), 1.2345678901234568e29);
}

// Expected values are what node gives for Number(text).
TEST(ScriptJsonNumberTest, StringToNumberAsJavaScript) {
  const struct {
    const char16_t* text;
    double value;
  } cases[] = {
      {u" 12 ", 12},           {u"", 0},      {u" \t\r\n", 0},
      {u"0x1F", 31},           {u"0b101", 5}, {u"0o17", 15},
      {u"1e3", 1000},          {u".5", 0.5},  {u"5.", 5},
      {u"+.5e1", 5},           {u"-7", -7},   {u"-Infinity", -kInfinity},
      {u"\u00a012\u3000", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringToScriptNumber(c.text), c.value);
  }
  // A sign goes only with decimal forms, "Infinity" is case-sensitive, and nothing may follow the
  // number, so a valid start such as "12px" still fails.
  for (const char16_t* text : {u"12px", u"-0x10", u"1_000", u"Infinityx", u"e5", u".", u"1e", u"0x",
                               u"infinity", u"1 2"}) {
    EXPECT_TRUE(std::isnan(stringToScriptNumber(text)));
  }
}

}  // namespace
}  // namespace vantor::json
