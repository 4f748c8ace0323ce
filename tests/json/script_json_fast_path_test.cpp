// ScriptJson's shortcuts against the general forms they stand in for: the
// writer that appends GBK directly against writing UTF-16 and converting it,
// the ASCII shortcut of the text conversion against the codec, and the
// integer shortcut of number texts against the shortest round-trip digits.
// On relay requests, the sample documents and random values.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/script_json.h"
#include "json/script_json_number.h"
#include "json/script_json_parser.h"
#include "json/script_json_text.h"
#include "json/script_json_value.h"
#include "json/script_json_writer.h"
#include "platform/codec.h"
#include "sample_texts.h"

namespace vantor::json {
namespace {

using platform::CodePage;

using samples::sampleTexts;

// Relay requests as the relay server sends them (GBK), escapes included.
constexpr const char* kRelayRequests[] = {
    R"({"code":"3","AppID":"102030405","Group":"123456","Uin":10001,"fs":"无限",)"
    R"("msg_type":"2","content":"5L2g5aW95LiW55WM77yM6L+Z5piv5LiA5p2h5rWL6K+V5raI5oGv",)"
    R"("pic_url":"https://127.0.0.1/images/a0b1c2d3e4f5.png","卡片外显":"新消息",)"
    R"("大标题":"今日推荐","小标题":"点击查看详情"})",
    R"({"code":1,"msg":"第一行\n第二行\t\"引号\" \\ 反斜杠 \/","list":[1,2.5,-0,1e21,)"
    R"(1e-7,true,false,null,{"a":[]},"\u00e9\u4e2d\ud83d\ude00\ud800x\udc00\u0001"]})",
    R"({"卡片外显":"","Uin":"00123","pic_url":"","video_url":"https://127.0.0.1/v?a=1&b=2"})",
};

ScriptValue parseGbk(std::string_view gbk) {
  ScriptValue value;
  EXPECT_TRUE(parseScriptJson(scriptTextFromGbk(gbk), value)) << gbk;
  return value;
}

void expectSameJson(const ScriptValue& value) {
  std::u16string wide;
  const bool wrote = writeScriptJson(value, wide);
  std::string direct;
  EXPECT_EQ(writeScriptJsonGbk(value, direct), wrote);
  EXPECT_EQ(direct, platform::utf16ToCodePage(wide, CodePage::kGbk));
}

TEST(ScriptJsonFastPathTest, GbkWriterMatchesConvertedUtf16OnRequests) {
  for (const char* request : kRelayRequests) {
    SCOPED_TRACE(request);
    expectSameJson(parseGbk(request));
  }
}

TEST(ScriptJsonFastPathTest, GbkWriterMatchesConvertedUtf16OnSampleDocuments) {
  for (const std::string& text : sampleTexts()) {
    ScriptValue value;
    ASSERT_TRUE(parseScriptJson(platform::codePageToUtf16(text, CodePage::kUtf8), value));
    expectSameJson(value);
  }
}

// Strings of units from every class the writer tells apart: plain ASCII in
// runs of every length, quotes, backslashes, controls, CJK, characters GBK
// lacks, whole surrogate pairs and lone halves.
std::u16string randomText(std::mt19937& random) {
  const std::u16string pieces[] = {u"a",      u"0123456789abcdefghij",
                                   u"\"",     u"\\",
                                   u"\n",     u"\x01",
                                   u"\x1f",   u"\x7f",
                                   u"\x80",   u"é",
                                   u"中文",   u"卡片外显",
                                   u"\u20ac", u"\U0001F600",
                                   u"\xD800", u"\xDC00",
                                   u"\xFFFF", u"\u3000",
                                   u"€",      u"/",
                                   u" "};
  std::u16string text;
  const size_t count = random() % 12;
  for (size_t i = 0; i < count; ++i) {
    text += pieces[random() % std::size(pieces)];
  }
  return text;
}

ScriptValue randomValue(std::mt19937& random, int depth) {
  switch (random() % (depth > 3 ? 5 : 7)) {
    case 0:
      return ScriptValue(ScriptValue::Null{});
    case 1:
      return ScriptValue(random() % 2 == 0);
    case 2: {
      const double numbers[] = {0,    -0.0,     1,
                                -1,   1.5,      10001,
                                1e21, 1e-7,     9007199254740993.0,
                                NAN,  INFINITY, 123456789012345680000.0};
      return ScriptValue(numbers[random() % std::size(numbers)]);
    }
    case 3:
    case 4:
      return ScriptValue(randomText(random));
    case 5: {
      ScriptValue::Array elements;
      for (size_t i = random() % 4; i > 0; --i) {
        elements.push_back(random() % 5 == 0 ? ScriptValue() : randomValue(random, depth + 1));
      }
      return ScriptValue(std::move(elements));
    }
    default: {
      ScriptObject members;
      for (size_t i = random() % 5; i > 0; --i) {
        members.set(randomText(random),
                    random() % 5 == 0 ? ScriptValue() : randomValue(random, depth + 1));
      }
      return ScriptValue(std::move(members));
    }
  }
}

TEST(ScriptJsonFastPathTest, GbkWriterMatchesConvertedUtf16OnRandomValues) {
  std::mt19937 random(20261228);
  for (int i = 0; i < 2000; ++i) {
    expectSameJson(randomValue(random, 0));
  }
  expectSameJson(ScriptValue());  // undefined: no text either way
}

TEST(ScriptJsonFastPathTest, TextToGbkMatchesCodec) {
  std::mt19937 random(7);
  std::vector<std::u16string> texts = {u"", u"AppID", u"\x7f", u"\x80", u"a\U0001F600", u"\xD800"};
  for (int i = 0; i < 2000; ++i) {
    texts.push_back(randomText(random));
  }
  for (const std::u16string& text : texts) {
    EXPECT_EQ(scriptTextToGbk(text), platform::utf16ToCodePage(text, CodePage::kGbk));
  }
}

// Shortest round-trip digits in fixed notation: for an integer below 2^53
// the digits JavaScript writes.
std::string shortestFixed(double value) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  return std::string(buffer, end.ptr);
}

TEST(ScriptJsonFastPathTest, IntegerTextsMatchShortestDigits) {
  std::mt19937_64 random(53);
  std::vector<double> values = {
      1, -1, 10, 10001, 9007199254740991.0, -9007199254740991.0, 1e15, 1e20 / 1e5, 4294967296.0};
  for (int i = 0; i < 5000; ++i) {
    const int bits = static_cast<int>(random() % 54);
    const int64_t magnitude = static_cast<int64_t>(random() >> (64 - bits - 1) >> 1);
    values.push_back(static_cast<double>(random() % 2 == 0 ? magnitude : -magnitude));
  }
  for (const double value : values) {
    if (value == 0) {
      continue;  // "0" for both zeros, as JavaScript writes them
    }
    EXPECT_EQ(formatScriptNumber(value), shortestFixed(value)) << value;
  }
  // Past 2^53 the digits are the shortest ones, not the integer's.
  EXPECT_EQ(formatScriptNumber(9007199254740994.0), "9007199254740994");
  EXPECT_EQ(formatScriptNumber(1152921504606846976.0), "1152921504606847000");
  EXPECT_EQ(formatScriptNumber(-0.0), "0");
}

// The whole relay-request road, read by every path form, is unchanged by the
// shortcuts: reads through the object give what the general forms give.
TEST(ScriptJsonFastPathTest, RelayRequestReadsMatchGeneralForms) {
  ScriptJson request;
  ASSERT_TRUE(request.parse(kRelayRequests[0]));
  const ScriptValue value = parseGbk(kRelayRequests[0]);
  for (const char* field : {"AppID", "code", "Group", "Uin", "fs", "msg_type", "content", "pic_url",
                            "卡片外显", "大标题", "小标题", "video_url"}) {
    SCOPED_TRACE(field);
    const ScriptValue* member = value.object().find(scriptTextFromGbk(field));
    std::string expected;
    if (member != nullptr) {
      std::u16string text;
      appendScriptText(*member, text);
      expected = platform::utf16ToCodePage(text, CodePage::kGbk);
    }
    EXPECT_EQ(request.getText(field), expected);
    EXPECT_EQ(request.getText(std::string("da.") + field), expected);
    EXPECT_EQ(request.getText(std::string("['") + field + "']"), expected);
  }
  std::u16string whole;
  ASSERT_TRUE(writeScriptJson(value, whole));
  EXPECT_EQ(request.toJson(), platform::utf16ToCodePage(whole, CodePage::kGbk));
}

// parse reuses a value only no copy shares: a copy keeps the value it
// shared, and a parse through the copy leaves the original alone.
TEST(ScriptJsonFastPathTest, ParseGivesNewValueToSharedObjectsOnly) {
  ScriptJson original;
  ASSERT_TRUE(original.parse(R"({"Group":"1"})"));
  ScriptJson copy = original;
  ASSERT_TRUE(copy.setValue("Uin", "2"));
  EXPECT_EQ(original.getText("Uin"), "2");  // shared until a parse
  ASSERT_TRUE(original.parse(R"({"Group":"3"})"));
  EXPECT_EQ(copy.toJson(), R"({"Group":"1","Uin":"2"})");
  EXPECT_EQ(original.toJson(), R"({"Group":"3"})");
  EXPECT_FALSE(copy.parse("not json"));
  EXPECT_EQ(copy.toJson(), "null");
  EXPECT_EQ(original.toJson(), R"({"Group":"3"})");
  ASSERT_TRUE(original.parse(R"([1])"));
  EXPECT_EQ(original.toJson(), "[1]");
}

}  // namespace
}  // namespace vantor::json
