// Documents take their records from their own arenas: content moved between
// documents must stay valid after the document it came from is freed, and
// freed records are used again. Run under ASan, these also catch a block
// released to the wrong arena or a document whose arena is never released.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "json/json_arena.h"
#include "json/json_node.h"
#include "json/json_parser.h"
#include "json/json_search.h"
#include "json/json_writer.h"
#include "platform/heap.h"

namespace vantor::json {
namespace {

constexpr char16_t kSample[] =
    u"{\"a\":[1,2.50,\"x\",true,null,{\"k\":\"v\"}],\"long\":\"0123456789012345678901234567890"
    u"1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678"
    u"90123456789012345678901234567890123456789012345678901234567890123456789\",\"o\":{\"n\":-5}}";

std::string textOf(const JsonNode* node) {
  std::string out;
  EXPECT_TRUE(writeJsonBytes(node, out, platform::CodePage::kUtf8, false, false, 0));
  return out;
}

JsonNode* parsedDocument(std::u16string_view text) {
  JsonNode* root = createDocumentRoot(false);
  EXPECT_NE(root, nullptr);
  EXPECT_EQ(parseJsonText(root, text, 0, nullptr, false), JsonParseResult::kOk);
  return root;
}

TEST(JsonArenaTest, ParsedRecordsComeFromTheDocumentsArena) {
  JsonNode* root = parsedDocument(kSample);
  ASSERT_NE(arenaOf(root), nullptr);
  EXPECT_EQ(arenaOf(findMember(root, u"a")), arenaOf(root));
  // Detached nodes made outside a document live on the process heap.
  JsonNode* detached = newStringNode(u"free");
  EXPECT_EQ(arenaOf(detached), nullptr);
  freeNode(detached);
  freeDocumentTree(root);
}

TEST(JsonArenaTest, SwappedContentOutlivesTheDocumentItCameFrom) {
  for (const bool freeSourceFirst : {true, false}) {
    JsonNode* source = parsedDocument(kSample);
    JsonNode* target = parsedDocument(u"{\"t\":[10,20]}");
    const std::string sourceText = textOf(source);
    const std::string targetText = textOf(target);
    ASSERT_TRUE(swapNodeContents(findMember(source, u"o"), findMember(target, u"t"), false));
    ASSERT_TRUE(swapNodeContents(source, target, false));
    if (freeSourceFirst) {
      freeDocumentTree(source);
      source = nullptr;
    }
    // Keys travel with swapped members. The target now holds the source's records; edits free some
    // of them into an arena whose document may be gone already.
    EXPECT_TRUE(removeMemberNode(target, u"long"));
    EXPECT_TRUE(addMemberNode(target, u"added", newIntegerNode(7)));
    EXPECT_EQ(
        parseJsonText(findMember(target, u"a"), u"[\"reparsed\",{\"z\":1}]", 0, nullptr, false),
        JsonParseResult::kOk);
    EXPECT_EQ(textOf(target), "{\"a\":[\"reparsed\",{\"z\":1}],\"t\":[10,20],\"added\":7}");
    if (source != nullptr) {
      EXPECT_EQ(textOf(source), "{\"o\":{\"n\":-5}}");
      freeDocumentTree(source);
    }
    freeDocumentTree(target);
    EXPECT_NE(sourceText, targetText);
  }
}

TEST(JsonArenaTest, NodesAdoptedIntoAnotherDocumentStayValid) {
  JsonNode* first = parsedDocument(kSample);
  JsonNode* second = parsedDocument(u"[0]");
  // A node made on the first document's arena, then placed in the second.
  JsonNode* made = nullptr;
  {
    ArenaScope scope(arenaOf(first));
    made = newArrayNode();
    ASSERT_EQ(parseJsonText(made, u"[\"m\",[1,2,3]]", 0, nullptr, false), JsonParseResult::kOk);
  }
  ASSERT_TRUE(appendElementNode(second, made));
  JsonNode* copy = deepCopyNode(findMember(first, u"a"));
  ASSERT_TRUE(appendElementNode(second, copy));
  freeDocumentTree(first);
  EXPECT_EQ(textOf(second), "[0,[\"m\",[1,2,3]],[1,2.5,\"x\",true,null,{\"k\":\"v\"}]]");
  EXPECT_TRUE(removeElementNode(second, 1));
  freeDocumentTree(second);
}

TEST(JsonArenaTest, FreedRecordsAreUsedAgain) {
  JsonNode* root = parsedDocument(kSample);
  JsonNode* member = findMember(root, u"o");
  const void* before = findMember(member, u"n");
  ASSERT_TRUE(removeMemberNode(member, u"n"));
  {
    ArenaScope scope(arenaOf(root));
    const std::u16string_view key = u"n";
    JsonNode* again = newInlineNumberNode(JsonType::kInteger, "-5", &key);
    // The record just freed is of the same size and comes back first.
    EXPECT_EQ(static_cast<const void*>(again), before);
    freeNode(again);
  }
  // Many parses into one document keep its memory from growing: every parse
  // frees the previous tree into the free lists it then takes from.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(parseJsonText(root, kSample, 0, nullptr, false), JsonParseResult::kOk);
  }
  EXPECT_EQ(textOf(findMember(root, u"o")), "{\"n\":-5}");
  freeDocumentTree(root);
}

TEST(JsonArenaTest, ParsedMembersShareTheirKeyNames) {
  JsonNode* root = parsedDocument(u"[{\"name\":1,\"o\":{\"name\":[]}},{\"name\":\"x\"}]");
  JsonNode* first = findMember(childAt(root, 0), u"name");
  JsonNode* nested = findMember(findMember(childAt(root, 0), u"o"), u"name");
  JsonNode* last = findMember(childAt(root, 1), u"name");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->key, nested->key);
  EXPECT_EQ(first->key, last->key);
  // Removing one member leaves the others' key intact.
  ASSERT_TRUE(removeMemberNode(childAt(root, 0), u"name"));
  EXPECT_EQ(textOf(root), "[{\"o\":{\"name\":[]}},{\"name\":\"x\"}]");
  freeDocumentTree(root);
}

TEST(JsonArenaTest, ReplacedMembersGiveTheirSharedKeyBack) {
  // A repeated key replaces the earlier member, both carrying the same shared
  // text; every reference must be dropped for the arena to go (the leak check
  // of the sanitizer builds sees one that is not).
  JsonNode* root = createDocumentRoot(false);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(
        parseJsonText(root, u"{\"k\":1,\"k\":{\"k\":2,\"k\":[3]},\"k\":4}", 0, nullptr, false),
        JsonParseResult::kOk);
    ASSERT_TRUE(addMemberNode(root, u"k", newIntegerNode(5)));
  }
  EXPECT_EQ(textOf(root), "{\"k\":5}");
  freeDocumentTree(root);
}

TEST(JsonArenaTest, MemoryOfAFreedDocumentReadsAsHeapAgain) {
  // Enough records of several sizes for many chunks and regions, and list
  // blocks too large for the arena.
  std::u16string text = u"[";
  for (int i = 0; i < 20000; ++i) {
    text += (i == 0 ? u"" : u",") + std::u16string(u"{\"k\":\"") +
            std::u16string(static_cast<size_t>(i % 90), u'x') + u"\",\"n\":[1,2,3]}";
  }
  text += u"]";
  for (int round = 0; round < 3; ++round) {
    JsonNode* root = parsedDocument(text);
    ASSERT_EQ(childCount(root), 20000);
    freeDocumentTree(root);
    // Heap blocks that may now lie where the document's chunks were.
    std::vector<void*> blocks;
    for (int i = 0; i < 4000; ++i) {
      blocks.push_back(platform::heapAllocate(static_cast<size_t>(16 + i % 200)));
      ASSERT_NE(blocks.back(), nullptr);
      EXPECT_EQ(arenaOf(blocks.back()), nullptr);
    }
    for (void* block : blocks) {
      jsonFree(block);
    }
  }
}

TEST(JsonArenaTest, DocumentsOnSeveralThreadsShareNothing) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&results, t] {
      for (int i = 0; i < 50; ++i) {
        JsonNode* root = createDocumentRoot(false);
        parseJsonText(root, kSample, 0, nullptr, false);
        removeMemberNode(root, u"long");
        results[t] = textOf(findMember(root, u"o"));
        freeDocumentTree(root);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& result : results) {
    EXPECT_EQ(result, "{\"n\":-5}");
  }
}

}  // namespace
}  // namespace vantor::json
