// The fast conversion, parse and write paths against the reference forms
// they replaced, on the sample documents, the fuzz seeds and random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "json/json_text.h"
#include "platform/codec.h"
#include "reference/reference_utf8.h"
#include "sample_texts.h"

namespace vantor::json {
namespace {

using platform::CodePage;

using samples::sampleTexts;

// The fuzz seeds, without their leading option byte.
std::vector<std::string> fuzzSeedTexts() {
  std::vector<std::string> texts;
  for (const std::string& bytes : samples::fuzzSeedFiles()) {
    texts.push_back(bytes.substr(1));
  }
  return texts;
}

// Texts that mix ASCII runs of every length with multi-byte characters, bad
// bytes, lone surrogates and zeros, so that every run boundary is crossed.
std::vector<std::string> randomByteTexts() {
  std::mt19937 random(20261228);
  const std::string pieces[] = {
      "a",        "{\"key\":1}",  "0123456789abcdef",   "\x80",         "\xFF",
      "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",   "\xED\xA0\x80", "\xD6\xD0",
      "\x81\x30", "\xA1\x7F",     std::string(1, '\0'), "\xE4\xB8",     "\xC3"};
  std::vector<std::string> texts;
  for (int t = 0; t < 300; ++t) {
    std::string text;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      text += pieces[random() % std::size(pieces)];
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

std::vector<std::string> allByteTexts() {
  std::vector<std::string> all = sampleTexts();
  for (auto* more : {fuzzSeedTexts, randomByteTexts}) {
    for (std::string& text : more()) {
      all.push_back(std::move(text));
    }
  }
  return all;
}

// GBK cut after every byte below 0x40: such a byte is never a trail byte, so
// each cut falls between characters, and the short pieces are converted
// mostly outside the fast path's long ASCII runs.
std::u16string gbkByPieces(const std::string& text) {
  std::u16string out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x40) {
      out += platform::codePageToUtf16(std::string_view(text).substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  out += platform::codePageToUtf16(std::string_view(text).substr(start));
  return out;
}

TEST(CodecFastPathTest, Utf8MatchesTheReferenceBothWays) {
  for (const std::string& text : allByteTexts()) {
    const std::u16string wide = platform::codePageToUtf16(text, CodePage::kUtf8);
    ASSERT_EQ(wide, reference::utf8ToUtf16(text)) << text.size();
    ASSERT_EQ(platform::utf16ToCodePage(wide, CodePage::kUtf8), reference::utf16ToUtf8(wide));
    std::string appended = "x";
    platform::appendUtf16AsCodePage(appended, wide, CodePage::kUtf8);
    ASSERT_EQ(appended, "x" + reference::utf16ToUtf8(wide));
  }
  const std::u16string surrogates =
      u"a\xD800"
      u"b\xDC00\xD83D\xDE00";
  EXPECT_EQ(platform::utf16ToCodePage(surrogates, CodePage::kUtf8),
            reference::utf16ToUtf8(surrogates));
}

TEST(CodecFastPathTest, GbkWholeTextsMatchTheirPieces) {
  for (const std::string& text : allByteTexts()) {
    const std::u16string wide = platform::codePageToUtf16(text);
    ASSERT_EQ(wide, gbkByPieces(text)) << text.size();
    // Back to GBK: the whole text equals its runs converted one by one.
    std::string pieces;
    size_t i = 0;
    while (i < wide.size()) {
      const bool ascii = wide[i] < 0x80;
      size_t end = i;
      while (end < wide.size() && (wide[end] < 0x80) == ascii) {
        ++end;
      }
      pieces += platform::utf16ToCodePage(std::u16string_view(wide).substr(i, end - i));
      i = end;
    }
    ASSERT_EQ(platform::utf16ToCodePage(wide), pieces);
    std::string appended = "x";
    platform::appendUtf16AsCodePage(appended, wide);
    ASSERT_EQ(appended, "x" + pieces);
  }
}

TEST(CodecFastPathTest, FuzzSeedsAreFound) {
  EXPECT_FALSE(fuzzSeedTexts().empty());
}

// The byte writers against the UTF-16 text converted afterwards, as toJson
// and toJsonUtf8 wrote before.
TEST(WriterFastPathTest, ByteTextsMatchTheConvertedUtf16Text) {
  std::vector<std::u16string> inputs;
  for (const std::string& text : sampleTexts()) {
    inputs.push_back(platform::codePageToUtf16(text, CodePage::kUtf8));
  }
  for (const std::string& text : fuzzSeedTexts()) {
    inputs.push_back(platform::codePageToUtf16(text, CodePage::kUtf8));
  }
  // Every escape, control units, a slash, non-ASCII, a lone surrogate and a pair.
  inputs.push_back(
      u"{\"k/\\\"\\b\\f\\n\\r\\t\\u0001\\u001F\":\"\\u00e9/\\ud800x\\ud83d\\ude00"
      u"\u4E2D\u20AC\",\"n\":[1.50,+5,-,true,null,{}]}");
  for (const std::u16string& input : inputs) {
    JsonDocument document;
    ASSERT_TRUE(document.parseW(input));
    for (const bool pretty : {false, true}) {
      for (const bool escape : {true, false}) {
        const std::u16string wide = document.toJsonW(u"", pretty, escape);
        ASSERT_EQ(document.toJsonUtf8("", pretty, escape),
                  platform::utf16ToCodePage(wide, CodePage::kUtf8));
        ASSERT_EQ(document.toJson("", pretty, escape), platform::utf16ToCodePage(wide));
      }
    }
  }
  JsonDocument document;
  ASSERT_TRUE(document.parseUtf8("{\"a\":{\"b\":[1]}}"));
  EXPECT_EQ(document.toJson("a.b"), "[1]");
  EXPECT_EQ(document.toJsonUtf8("a.c"), "");
}

// JSON-like byte texts: punctuation, quotes, escapes (some cut, some whose
// \u covers half of a surrogate pair), numbers, blanks, multi-byte
// characters, bad and cut sequences and zeros, so that the direct UTF-8 parse
// meets every state of the parser with every kind of character.
std::vector<std::string> randomJsonLikeTexts() {
  std::mt19937 random(20261229);
  const std::string pieces[] = {"{",
                                "}",
                                "[",
                                "]",
                                ",",
                                ":",
                                "\"",
                                "'",
                                "\\",
                                "\\u",
                                "\\n",
                                "\\u00e9",
                                "\\uD83D",
                                "\\\"",
                                " ",
                                "\n",
                                "\t",
                                "1",
                                "-",
                                "+",
                                ".",
                                "e",
                                "0",
                                "12.50",
                                "true",
                                "null",
                                "false",
                                "a",
                                "key",
                                "\xC3\xA9",
                                "\xE4\xB8\xAD",
                                "\xF0\x9F\x98\x80",
                                "\x80",
                                "\xFF",
                                "\xE4\xB8",
                                "\xF0\x9F",
                                "\xC0\xAF",
                                "\xED\xA0\x80",
                                "\xF4\x90\x80\x80",
                                std::string(1, '\0'),
                                "\r"};
  std::vector<std::string> texts;
  for (int t = 0; t < 4000; ++t) {
    std::string text = t % 4 == 0 ? "" : (t % 4 == 1 ? "[" : "{");
    const int count = static_cast<int>(random() % 48);
    for (int i = 0; i < count; ++i) {
      text += pieces[random() % std::size(pieces)];
    }
    texts.push_back(std::move(text));
  }
  // An escape whose \u ends on the first half of a pair, in every place.
  for (const char* text : {"{\"k\"\\uabc\xF0\x9F\x98\x80:1}", "{\"k\\uabc\xF0\x9F\x98\x80\":1}",
                           "[\\uabc\xF0\x9F\x98\x80]", "{\"k\":\\uabc\xF0\x9F\x98\x80}",
                           "[\"\\uabc\xF0\x9F\x98\x80\"]", "{\"a\":1 \xE4\xB8\xAD 2}",
                           "[1 \xF0\x9F\x98\x80]", "{'\xC3\xA9' x:1}", "[\"\xE4\xB8\"]"}) {
    texts.emplace_back(text);
  }
  return texts;
}

// What parseUtf8 did before it parsed the bytes directly: convert the whole
// text, then parse the UTF-16 copy.
template <typename Document>
void expectSameAsConvertedParse(const std::string& text, uint32_t options) {
  Document direct;
  JsonParseResult directResult = JsonParseResult::kOk;
  int32_t directPosition = -1;
  direct.parseUtf8(text, options, &directResult, &directPosition);
  Document converted;
  JsonParseResult convertedResult = JsonParseResult::kOk;
  int32_t convertedPosition = -1;
  converted.parseW(platform::codePageToUtf16(untilZero(text), CodePage::kUtf8), options,
                   &convertedResult, &convertedPosition);
  ASSERT_EQ(directResult, convertedResult) << text;
  ASSERT_EQ(directPosition, convertedPosition) << text;
  ASSERT_EQ(direct.toJsonW(u"", false, true), converted.toJsonW(u"", false, true)) << text;
  ASSERT_EQ(direct.toJsonW(u"", true, false), converted.toJsonW(u"", true, false)) << text;
}

TEST(JsonUtf8ParseTest, DirectParseMatchesTheConvertedText) {
  // The large sample documents once, the short texts with every option.
  for (const std::string& text : sampleTexts()) {
    ASSERT_NO_FATAL_FAILURE(expectSameAsConvertedParse<JsonDocument>(text, kJsonDecodeUnicode));
    ASSERT_NO_FATAL_FAILURE(expectSameAsConvertedParse<HostJsonDocument>(text, 0));
  }
  std::vector<std::string> texts = fuzzSeedTexts();
  for (auto* more : {randomByteTexts, randomJsonLikeTexts}) {
    for (std::string& text : more()) {
      texts.push_back(std::move(text));
    }
  }
  for (const std::string& text : texts) {
    for (uint32_t options = 0; options < 4; ++options) {
      ASSERT_NO_FATAL_FAILURE(expectSameAsConvertedParse<JsonDocument>(text, options));
      ASSERT_NO_FATAL_FAILURE(expectSameAsConvertedParse<HostJsonDocument>(text, options));
    }
  }
}

// Parsed scalar members keep their text and key in the node's own block;
// replacing, swapping, merging over and re-parsing them must leave every
// tree whole (the sanitizer build checks the memory).
TEST(TreeFastPathTest, ParsedMembersSurviveEveryMove) {
  JsonDocument a;
  ASSERT_TRUE(a.parseUtf8("{\"k\":1,\"s\":\"x\",\"k\":\"y\",\"e\\u0041\":\"z\\n\",\"t\":true}"));
  EXPECT_EQ(a.toJsonUtf8(), "{\"k\":\"y\",\"s\":\"x\",\"eA\":\"z\\n\",\"t\":true}");
  JsonDocument b;
  ASSERT_TRUE(b.parseUtf8("{\"m\":2.50,\"n\":[3,\"w\"]}"));
  ASSERT_TRUE(a.nodeAt("s").swapWith("", b.nodeAt("m")));
  EXPECT_EQ(a.toJsonUtf8(), "{\"k\":\"y\",\"m\":2.50,\"eA\":\"z\\n\",\"t\":true}");
  EXPECT_EQ(b.toJsonUtf8(), "{\"s\":\"x\",\"n\":[3,\"w\"]}");
  ASSERT_TRUE(a.mergeJson("", "{\"k\":5,\"t\":{\"u\":1}}"));
  ASSERT_TRUE(a.setJson("eA", "[7]"));
  ASSERT_TRUE(a.assignCopy("m", b.nodeAt("s")));
  EXPECT_TRUE(a.removeMember("", "k"));
  b.freeTree();
  EXPECT_EQ(a.toJsonUtf8(), "{\"m\":\"x\",\"eA\":[7],\"t\":{\"u\":1}}");
  ASSERT_TRUE(a.parseUtf8("7"));
  EXPECT_EQ(a.getText(), "7");
}

}  // namespace
}  // namespace vantor::json
