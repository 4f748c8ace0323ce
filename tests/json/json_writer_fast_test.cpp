// The direct writer (UTF-16 units, UTF-8 and GBK bytes straight from the
// tree) against the writer it replaced, kept in reference/reference_writer.h:
// on the sample documents, the parse fuzzer's seeds and random trees full of
// escapes, control units, non-ASCII, lone surrogates and characters GBK
// cannot hold, compact and indented, escaped and not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "json/json_node.h"
#include "json/json_writer.h"
#include "platform/codec.h"
#include "platform/heap.h"
#include "reference/reference_writer.h"
#include "sample_texts.h"

namespace vantor::json {
namespace {

using platform::CodePage;

using samples::sampleTexts;

// Every write of `node` against the reference: UTF-16 through a builder that
// starts small (so that it grows many times) and one that already holds text,
// UTF-8 and GBK from an empty string and appended to one that holds bytes.
void expectSameAsReference(const JsonNode* node) {
  for (const bool pretty : {false, true}) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(testing::Message() << "pretty " << pretty << " escape " << escape);
      const std::u16string wide = reference::writeJsonText(node, pretty, escape);
      JsonTextBuilder small(1);
      ASSERT_TRUE(writeJsonText(node, small, pretty, escape));
      ASSERT_EQ(small.text(), wide);
      JsonTextBuilder prefixed;
      ASSERT_TRUE(prefixed.append(u"\x4E2Dx"));
      ASSERT_TRUE(writeJsonText(node, prefixed, pretty, escape));
      ASSERT_EQ(prefixed.text(), u"\x4E2Dx" + wide);
      for (const CodePage codePage : {CodePage::kUtf8, CodePage::kGbk}) {
        const std::string bytes = reference::writeJsonBytes(node, codePage, pretty, escape);
        std::string written;
        ASSERT_TRUE(writeJsonBytes(node, written, codePage, pretty, escape, 1));
        ASSERT_EQ(written, bytes) << static_cast<unsigned>(codePage);
        std::string appended = "ab";
        ASSERT_TRUE(writeJsonBytes(node, appended, codePage, pretty, escape, 0));
        ASSERT_EQ(appended, "ab" + bytes);
      }
    }
  }
}

TEST(JsonWriterFastTest, SampleDocumentsMatchTheReference) {
  const std::vector<std::string> texts = sampleTexts();
  if (texts.empty()) {
    // The documents lie beside the checkout, not in it.
    GTEST_SKIP() << "no sample documents beside this checkout";
  }
  for (const std::string& text : texts) {
    JsonDocument document;
    ASSERT_TRUE(document.parseUtf8(text));
    expectSameAsReference(document.getNode());
    // The entry points give the same texts.
    EXPECT_EQ(document.toJsonUtf8("", true),
              reference::writeJsonBytes(document.getNode(), CodePage::kUtf8, true, true));
    EXPECT_EQ(document.toJson(),
              reference::writeJsonBytes(document.getNode(), CodePage::kGbk, false, true));
    EXPECT_EQ(document.toJsonW(u"", false, false),
              reference::writeJsonText(document.getNode(), false, false));
  }
}

// Each seed as the fuzzer reads it: one unit per byte or UTF-16LE after the
// option byte, and also as UTF-8.
TEST(JsonWriterFastTest, FuzzSeedsMatchTheReference) {
  int seeds = 0;
  for (const std::string& bytes : samples::fuzzSeedFiles()) {
    ++seeds;
    const auto options = static_cast<uint32_t>(bytes[0]) & 3u;
    std::u16string units;
    if ((bytes[0] & 4) != 0) {
      for (size_t i = 1; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
      }
    } else {
      for (size_t i = 1; i < bytes.size(); ++i) {
        units.push_back(static_cast<unsigned char>(bytes[i]));
      }
    }
    for (const bool utf8 : {false, true}) {
      JsonDocument document;
      const bool parsed =
          utf8 ? document.parseUtf8(bytes.substr(1), options) : document.parseW(units, options);
      if (parsed) {
        SCOPED_TRACE("seed " + std::to_string(seeds));
        expectSameAsReference(document.getNode());
      }
    }
  }
  EXPECT_GT(seeds, 0);
}

// Random trees whose texts are made of pieces that meet every path of the
// writer: plain runs, every escape, other control units, the slash, DEL,
// two- and three-byte characters, characters GBK cannot hold, pairs, lone
// surrogates of both kinds (also at a text's end), and zeros.
class RandomTrees {
 public:
  explicit RandomTrees(uint32_t seed) : random_(seed) {}

  std::u16string text() {
    static const std::u16string_view pieces[] = {u"a",
                                                 u"plain ascii run of some length",
                                                 u"\\",
                                                 u"\"",
                                                 u"/",
                                                 u"\b",
                                                 u"\f",
                                                 u"\n",
                                                 u"\r",
                                                 u"\t",
                                                 u"\x01",
                                                 u"\x1F",
                                                 u"\x7F",
                                                 u"\x80",
                                                 u"\xE9",
                                                 u"\x4E2D",
                                                 u"\x20AC",
                                                 u"\xAC00",  // Hangul: not in GBK
                                                 u"\x0100",
                                                 u"\xFFFF",
                                                 u"\xE000",
                                                 u"\xD83D\xDE00",  // a pair
                                                 u"\xD800",
                                                 u"\xDC00",
                                                 u"\xDBFF\x41",
                                                 u"1.50"};
    std::u16string out;
    const int count = static_cast<int>(random_() % 12);
    for (int i = 0; i < count; ++i) {
      out += pieces[random_() % std::size(pieces)];
    }
    if (random_() % 16 == 0) {
      out.push_back(u'\0');  // texts are read up to their first zero
      out += u"after";
    }
    return out;
  }

  // A number text: ASCII only, with escapes, controls and zeros among it.
  std::string asciiText() {
    static const std::string_view pieces[] = {"1.50", "-",  "e9",   "plain", "\\",   "\"", "/",
                                              "\n",   "\t", "\x01", "\x1F",  "\x7F", " "};
    std::string out;
    const int count = static_cast<int>(random_() % 8);
    for (int i = 0; i < count; ++i) {
      out += pieces[random_() % std::size(pieces)];
    }
    if (random_() % 16 == 0) {
      out.push_back('\0');
      out += "after";
    }
    return out;
  }

  JsonNode* scalar() {
    switch (random_() % 10) {
      case 0:
        return newNullNode();
      case 1:
        return newBoolNode(random_() % 2 == 0);
      case 2:
        return newIntegerNode(static_cast<int64_t>(random_()) - (1 << 30));
      case 3:
        return newDoubleNode(static_cast<double>(random_()) / 7.0);
      case 4: {
        // A number whose text came from elsewhere: any ASCII at all.
        return newDoubleNode(1.5, asciiText());
      }
      case 5: {
        const double special[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
        return newDoubleNode(special[random_() % 3], random_() % 2 == 0 ? "" : "1e999");
      }
      case 6: {
        // A number that lost its text is written from its value.
        JsonNode* node = random_() % 2 == 0 ? newDoubleNode(0.1 * random_())
                                            : newIntegerNode(-static_cast<int64_t>(random_()));
        platform::heapFree(node->numberText);
        node->numberText = nullptr;
        return node;
      }
      default:
        return newStringNode(text());
    }
  }

  // A tree of about `budget` nodes.
  JsonNode* tree(int budget, int depth = 0) {
    if (budget <= 1 || depth > 6 || random_() % 4 == 0) {
      return scalar();
    }
    const bool object = random_() % 2 == 0;
    JsonNode* node = object ? newObjectNode() : newArrayNode();
    const int children = static_cast<int>(random_() % 6);
    for (int i = 0; i < children; ++i) {
      JsonNode* child = tree(budget / (children + 1), depth + 1);
      const bool placed = object
                              ? addMemberNode(node, text() + static_cast<char16_t>(u'0' + i), child)
                              : appendElementNode(node, child);
      if (!placed) {
        freeNode(child);
      }
    }
    return node;
  }

 private:
  std::mt19937 random_;
};

TEST(JsonWriterFastTest, RandomTreesMatchTheReference) {
  RandomTrees trees(20261228);
  for (int i = 0; i < 3000; ++i) {
    JsonNode* root = trees.tree(i % 40 + 1);
    SCOPED_TRACE(i);
    expectSameAsReference(root);
    freeNode(root);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Long texts cross the buffer's growth inside a text, in every mode.
TEST(JsonWriterFastTest, LongTextsAndDeepTreesMatchTheReference) {
  RandomTrees trees(7);
  JsonNode* root = newObjectNode();
  for (int i = 0; i < 20; ++i) {
    std::u16string text;
    while (text.size() < 3000) {
      text += trees.text();
    }
    ASSERT_TRUE(addMemberNode(root, text.substr(0, 200 + i), newStringNode(text)));
  }
  expectSameAsReference(root);
  freeNode(root);
  // Nesting deeper than the tab run and the writer's first stack.
  JsonNode* deep = newObjectNode();
  JsonNode* at = deep;
  for (int i = 0; i < 150; ++i) {
    JsonNode* next = i % 3 == 0 ? newArrayNode() : newObjectNode();
    if (at->type == JsonType::kArray) {
      ASSERT_TRUE(appendElementNode(at, next));
      ASSERT_TRUE(appendElementNode(at, newIntegerNode(i)));
    } else {
      ASSERT_TRUE(addMemberNode(at, u"k", next));
      ASSERT_TRUE(addMemberNode(at, u"n", newIntegerNode(i)));
    }
    at = next;
  }
  expectSameAsReference(deep);
  freeNode(deep);
}

}  // namespace
}  // namespace vantor::json
