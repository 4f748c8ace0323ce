/*
 * Tests the tree below the parser, from the key table and list through paths to whole nodes. Nodes
 * are built singly, attached to a parent and then compared through compactText, with direct looks
 * at capacities, thresholds and parent pointers. An attached node is freed with its tree. When
 * attaching fails, the node still belongs to the caller, which is why the tests free their stray
 * nodes. An object keeps a hash table for lookup and a separate order list for writing and
 * indexing, and the tests check that both stay in step.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/json_key_table.h"
#include "json/json_list.h"
#include "json/json_node.h"
#include "json/json_parser.h"
#include "json/json_path.h"
#include "json/json_text.h"
#include "json/json_writer.h"
#include "json_test_tree.h"

namespace vantor::json {
namespace {

// Pins exact hash values. For ab the sum is 97 + 98 * 961 = 94275, which leaves 5 when divided by
// 11. The hash of name has its top bit set, and masking that bit matters: the bucket is 0 with the
// mask and would be 2 without it.
TEST(JsonKeyTableTest, HashValuesAndBuckets) {
  EXPECT_EQ(jsonKeyHash(u"a"), 97u);
  EXPECT_EQ(jsonKeyHash(u"ab"), 94275u);
  EXPECT_EQ(jsonKeyHash(u"ab") % 11, 5u);
  EXPECT_EQ(jsonKeyHash(u"name"), 3839282977u);
  EXPECT_EQ((jsonKeyHash(u"name") & 0x7FFFFFFF) % 11, 0u);
  EXPECT_EQ(jsonKeyHash(u""), 0u);
}

// The table grows when a new key takes the count past the threshold. The ninth key exceeds 8 and
// gives 23 buckets; the eighteenth exceeds 17 and gives 47.
TEST(JsonKeyTableTest, GrowsAtThresholdAndNotOnReplace) {
  OwnedTree tree;
  // Growing changes the table in place, so this pointer remains usable for the checks below.
  JsonKeyTable* table = tree.root->value.table;
  EXPECT_EQ(table->bucketCount, 11);
  EXPECT_EQ(table->threshold, 8);
  const std::u16string keys = u"abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(addMemberNode(tree.root, keys.substr(i, 1), newIntegerNode(i)));
  }
  EXPECT_EQ(table->bucketCount, 11);
  // The table is exactly at its threshold here. Replacing a value adds no key, so growth would be
  // wrong.
  ASSERT_TRUE(addMemberNode(tree.root, u"a", newIntegerNode(100)));  // replaces
  EXPECT_EQ(table->bucketCount, 11);
  ASSERT_TRUE(addMemberNode(tree.root, u"i", newIntegerNode(8)));  // the ninth key
  EXPECT_EQ(table->bucketCount, 23);
  EXPECT_EQ(table->threshold, 17);
  for (int i = 9; i < 18; ++i) {
    ASSERT_TRUE(addMemberNode(tree.root, keys.substr(i, 1), newIntegerNode(i)));
  }
  EXPECT_EQ(table->bucketCount, 47);
  EXPECT_EQ(table->threshold, 35);
  // Looks up the keys after two rounds of growth, since an entry left in its old bucket could no
  // longer be found.
  for (int i = 0; i < 18; ++i) {
    ASSERT_NE(findMember(tree.root, keys.substr(i, 1)), nullptr) << i;
  }
  EXPECT_EQ(findMember(tree.root, u"a")->value.integer, 100);
  EXPECT_EQ(childCount(tree.root), 18);
}

TEST(JsonKeyTableTest, ReplaceKeepsOrderAndInsertPlaces) {
  OwnedTree tree;
  ASSERT_TRUE(addMemberNode(tree.root, u"a", newIntegerNode(1)));
  ASSERT_TRUE(addMemberNode(tree.root, u"b", newIntegerNode(2)));
  // The new value may have another type and still takes over the position of the old one.
  ASSERT_TRUE(addMemberNode(tree.root, u"a", newStringNode(u"x")));
  EXPECT_EQ(compactText(tree.root), u"{\"a\":\"x\",\"b\":2}");
  ASSERT_TRUE(insertMemberNode(tree.root, 0, u"c", newIntegerNode(3)));
  EXPECT_EQ(compactText(tree.root), u"{\"c\":3,\"a\":\"x\",\"b\":2}");
  // For a key that already exists the index is ignored: b gets its new value but stays third.
  ASSERT_TRUE(insertMemberNode(tree.root, 0, u"b", newIntegerNode(4)));
  EXPECT_EQ(compactText(tree.root), u"{\"c\":3,\"a\":\"x\",\"b\":4}");
  JsonNode* stray = newNullNode();
  // With three members, index 5 lies past the end. Both refusals leave the node untouched, so it
  // can be tried again and then freed.
  EXPECT_FALSE(insertMemberNode(tree.root, 5, u"d", stray));
  EXPECT_FALSE(insertMemberNode(tree.root, -1, u"d", stray));
  freeNode(stray);
  EXPECT_TRUE(removeMemberNode(tree.root, u"a"));
  EXPECT_FALSE(removeMemberNode(tree.root, u"a"));
  EXPECT_EQ(compactText(tree.root), u"{\"c\":3,\"b\":4}");
  // The empty string is an ordinary key, and it has to survive the copy as well.
  ASSERT_TRUE(addMemberNode(tree.root, u"", newIntegerNode(5)));
  JsonNode* copy = deepCopyNode(tree.root);
  EXPECT_EQ(compactText(copy), u"{\"c\":3,\"b\":4,\"\":5}");
  // The written text only proves the order list; this lookup proves that the copy's hash table was
  // filled too.
  EXPECT_NE(findMember(copy, u""), nullptr);
  freeNode(copy);
}

TEST(JsonListTest, GrowsByTwicePlusOneAndClearsFreedSlots) {
  JsonList* list = listCreate();
  ASSERT_NE(list, nullptr);
  // The list stores bare addresses and doesn't own what they point to, so stack variables can
  // serve as items and their values are never read.
  int items[40];
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(listAppend(list, &items[i]), i);
  }
  // The ninth item doesn't fit into 8 slots, and 2 * 8 + 1 = 17. The eighteenth leads to 35 in the
  // same way.
  EXPECT_EQ(list->capacity, 17);
  for (int i = 9; i < 18; ++i) {
    listAppend(list, &items[i]);
  }
  EXPECT_EQ(list->capacity, 35);
  EXPECT_EQ(listInsertAt(list, 0, &items[30]), 0);
  // The list holds 19 items at this point. Inserting at 19 would append, but 20 would leave a gap
  // and is refused.
  EXPECT_EQ(listInsertAt(list, 20, &items[31]), -1);
  EXPECT_EQ(listGet(list, 1), &items[0]);
  EXPECT_TRUE(listRemoveItem(list, &items[30]));
  EXPECT_EQ(listGet(list, 0), &items[0]);
  EXPECT_TRUE(listReplaceItem(list, &items[1], &items[32]));
  EXPECT_EQ(listGet(list, 1), &items[32]);
  // Removes the last of 18 items. The slot is read directly afterwards because listGet goes by the
  // count and couldn't show a stale pointer.
  EXPECT_TRUE(listRemoveAt(list, 17));
  EXPECT_EQ(list->items[17], nullptr);
  EXPECT_FALSE(listRemoveAt(list, 17));
  EXPECT_EQ(listGet(list, -1), nullptr);
  listFree(list);
}

TEST(JsonListTest, TrimGivesBackTheRoomOfAGrownArrayOnly) {
  // Just addresses again. The array is larger than the longest case, which also uses the item
  // after its last one.
  int items[200];
  const struct {
    int appended;
    int32_t capacityAfter;  // 8 -> 17 -> 35 -> 71 -> 143 -> 287
  } cases[] = {
      {5, 8},      // the first items, in the list's own block
      {30, 35},    // grown, but too little room left over to matter
      {100, 100},  // grown onto the heap with 43 slots unused
      {143, 143},  // full
  };
  for (const auto& c : cases) {
    JsonList* list = listCreate();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < c.appended; ++i) {
      ASSERT_EQ(listAppend(list, &items[i]), i);
    }
    listTrim(list);
    EXPECT_EQ(list->capacity, c.capacityAfter) << c.appended;
    for (int i = 0; i < c.appended; ++i) {
      ASSERT_EQ(listGet(list, i), &items[i]);
    }
    // A trimmed list grows again.
    EXPECT_EQ(listAppend(list, &items[c.appended]), c.appended);
    EXPECT_EQ(listGet(list, c.appended), &items[c.appended]);
    listFree(list);
  }
  // Trimming a null list must simply do nothing.
  listTrim(nullptr);
}

// Turns steps into one comparable string, keys in angle brackets and indexes in square ones, so
// the key 1 and the index 1 look different. A step doesn't carry its key text; the path supplies
// it.
std::u16string describe(const JsonPath& path) {
  std::u16string out;
  for (size_t i = 0; i < path.stepCount(); ++i) {
    const JsonPathStep& step = path.step(i);
    if (step.kind == JsonPathStep::kKey) {
      out += u"<" + std::u16string(path.key(step)) + u">";
    } else {
      const std::string digits = std::to_string(step.index);
      out += u"[" + std::u16string(digits.begin(), digits.end()) + u"]";
    }
  }
  return out;
}

TEST(JsonPathTest, SplitsIntoSteps) {
  // Empty parts between dots are skipped. A backslash protects a dot, a bracket or another
  // backslash, and stays in the key before anything else. Empty brackets give -1 and non-numeric
  // ones 0. A bracket that is never closed leaves its content as a key, so a[1 ends in the key 1.
  // Text directly before an unmatched closing bracket is dropped. An index too large for 32 bits
  // is held at 2147483647.
  const struct {
    std::u16string_view path;
    std::u16string_view steps;
  } cases[] = {
      {u"", u""},
      {u"a.b", u"<a><b>"},
      {u"a..b", u"<a><b>"},
      {u".a.b.", u"<a><b>"},
      {u"a\\.b", u"<a.b>"},
      {u"a\\xb", u"<a\\xb>"},
      {u"a\\", u"<a\\>"},
      {u"a\\\\.b", u"<a\\><b>"},
      {u"a\\[0\\]", u"<a[0]>"},
      {u"list[2].name", u"<list>[2]<name>"},
      {u"a[0]b", u"<a>[0]<b>"},
      {u"a[]", u"<a>[-1]"},
      {u"a[x]", u"<a>[0]"},
      {u"a[1", u"<a><1>"},
      {u"x]y", u"<y>"},
      {u"[-3]", u"[-3]"},
      {u"[99999999999]", u"[2147483647]"},
      {u"名.键", u"<名><键>"},
  };
  for (const auto& c : cases) {
    const JsonPath path(c.path);
    EXPECT_EQ(describe(path), c.steps) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(JsonPathTest, FindNodeReadsWithoutCreating) {
  OwnedTree tree;
  JsonNode* list = newArrayNode();
  ASSERT_TRUE(addMemberNode(tree.root, u"list", list));
  JsonNode* item = newObjectNode();
  ASSERT_TRUE(appendElementNode(list, newNullNode()));
  ASSERT_TRUE(appendElementNode(list, item));
  ASSERT_TRUE(addMemberNode(item, u"name", newStringNode(u"x")));
  ASSERT_TRUE(addMemberNode(tree.root, u"second", newIntegerNode(2)));
  EXPECT_EQ(findNode(tree.root, u""), tree.root);
  EXPECT_EQ(findNode(tree.root, u"list[1].name"), findMember(item, u"name"));
  // An index also works on an object, where it counts members in their written order.
  EXPECT_EQ(findNode(tree.root, u"[1]"), findMember(tree.root, u"second"));
  // Reading has no use for an append position, so -1 and empty brackets find nothing.
  EXPECT_EQ(findNode(tree.root, u"[-1]"), nullptr);
  EXPECT_EQ(findNode(tree.root, u"[]"), nullptr);
  EXPECT_EQ(findNode(tree.root, u"list[2]"), nullptr);
  EXPECT_EQ(findNode(tree.root, u"second.x"), nullptr);
  EXPECT_EQ(findNode(nullptr, u""), nullptr);
  // Shows that the failed lookups above added no nodes and changed no types.
  EXPECT_EQ(compactText(tree.root), u"{\"list\":[null,{\"name\":\"x\"}],\"second\":2}");
}

TEST(JsonPathTest, FindOrCreateBuildsThePath) {
  // A value of the wrong type on the way is converted: 5 becomes an object, and an object becomes
  // an array when an index is asked of it. Index 3 in an empty container gives four nulls. In the
  // a[] row the two members turn into two nulls, and the appended one makes three. A path that
  // already exists changes nothing.
  const struct {
    std::u16string_view start;
    std::u16string_view path;
    std::u16string_view tree;
  } cases[] = {
      {u"5", u"a.b", u"{\"a\":{\"b\":null}}"},
      {u"{}", u"[3]", u"[null,null,null,null]"},
      {u"[]", u"[]", u"[null]"},
      {u"{\"a\":{\"x\":1,\"y\":2}}", u"a[]", u"{\"a\":[null,null,null]}"},
      {u"{\"a\":1}", u"a", u"{\"a\":1}"},
      {u"{\"a\":[1]}", u"a[0].k", u"{\"a\":[{\"k\":null}]}"},
  };
  for (const auto& c : cases) {
    OwnedTree tree;
    ASSERT_EQ(parseJsonText(tree.root, c.start, kJsonDecodeUnicode, nullptr, false),
              JsonParseResult::kOk);
    const std::string label(c.path.begin(), c.path.end());
    JsonNode* made = findOrCreateNode(tree.root, c.path);
    ASSERT_NE(made, nullptr) << label;
    EXPECT_EQ(compactText(tree.root), c.tree) << label;
    // The rows are chosen so that the returned node is the last child of its parent, which lets
    // one check cover them.
    EXPECT_EQ(made, childAt(nodeParent(made), childCount(nodeParent(made)) - 1)) << label;
  }
  EXPECT_EQ(findOrCreateNode(nullptr, u"a"), nullptr);
}

// A single large index would otherwise fill the array with two billion nulls. The refusal comes at
// the index step, so the array a made by the step before it remains, empty.
TEST(JsonPathTest, RefusesAnIndexFarPastTheEnd) {
  OwnedTree tree;
  EXPECT_EQ(findOrCreateNode(tree.root, u"a[2000000000]"), nullptr);
  EXPECT_EQ(compactText(tree.root), u"{\"a\":[]}");
  EXPECT_NE(findOrCreateNode(tree.root, u"a[3]"), nullptr);
  EXPECT_EQ(childCount(findMember(tree.root, u"a")), 4);
  JsonNode* stray = newNullNode();
  // For the largest int32_t the needed count, index + 1, no longer fits the type. The call has to
  // fail without padding.
  EXPECT_FALSE(
      setElementNode(findMember(tree.root, u"a"), std::numeric_limits<int32_t>::max(), stray));
  freeNode(stray);
  EXPECT_EQ(childCount(findMember(tree.root, u"a")), 4);
}

TEST(JsonNodeTest, ConstructorsAndNumberTexts) {
  // Number text that is passed in wins over text made from the value. Made text has a limited
  // number of digits, so 1/3 stops after 13 threes. Booleans keep their word in the same field.
  // The string with an embedded zero is given an explicit length and is still cut at the zero,
  // leaving ab.
  const struct {
    JsonNode* node;
    JsonType type;
    std::string_view numberText;
    std::u16string_view written;
  } cases[] = {
      {newNullNode(), JsonType::kNull, "", u"null"},
      {newDoubleNode(1.5), JsonType::kDouble, "1.5", u"1.5"},
      {newDoubleNode(1.5, "1.50"), JsonType::kDouble, "1.50", u"1.50"},
      {newDoubleNode(1.0 / 3.0), JsonType::kDouble, "0.3333333333333", u"0.3333333333333"},
      {newIntegerNode(-12), JsonType::kInteger, "-12", u"-12"},
      {newIntegerNode(5, "+5"), JsonType::kInteger, "+5", u"+5"},
      {newBoolNode(true), JsonType::kBool, "true", u"true"},
      {newBoolNode(false), JsonType::kBool, "false", u"false"},
      {newStringNode(std::u16string_view(u"ab\0cd", 5)), JsonType::kString, "", u"\"ab\""},
      {newStringNode(u""), JsonType::kString, "", u"\"\""},
      {newArrayNode(), JsonType::kArray, "", u"[]"},
      {newObjectNode(), JsonType::kObject, "", u"{}"},
      {newNodeOfType(JsonType::kDouble), JsonType::kDouble, "0", u"0"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(nodeType(c.node), c.type);
    EXPECT_EQ(jsonTextView(c.node->numberText), c.numberText);
    EXPECT_EQ(compactText(c.node), c.written);
    freeNode(c.node);
  }
  // A type that can't be built gives null and not some default node.
  EXPECT_EQ(newNodeOfType(JsonType::kNone), nullptr);
  EXPECT_EQ(newNodeOfType(static_cast<JsonType>(7)), nullptr);
}

// The copy doesn't take over number texts: 1.50 becomes 1.5 and +5 becomes 5. Anything that must
// keep the source spelling can't go through a copy.
TEST(JsonNodeTest, DeepCopyMakesNumberTextsFromValues) {
  OwnedTree tree;
  ASSERT_TRUE(addMemberNode(tree.root, u"d", newDoubleNode(1.5, "1.50")));
  ASSERT_TRUE(addMemberNode(tree.root, u"i", newIntegerNode(5, "+5")));
  JsonNode* copy = deepCopyNode(tree.root);
  EXPECT_EQ(compactText(copy), u"{\"d\":1.5,\"i\":5}");
  // The copy belongs to no tree, so it needs its own freeNode, while its children already point to
  // the new root and not to the old one.
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(findMember(copy, u"d")->parent, copy);
  freeNode(copy);
}

TEST(JsonNodeTest, SetElementPadsOrReplaces) {
  OwnedTree tree;
  // The root starts as an object and has to be turned into an array before elements can be set.
  makeArray(tree.root);
  // Slots 0 to 4 are filled with nulls so that the new element really ends up at index 5.
  ASSERT_TRUE(setElementNode(tree.root, 5, newIntegerNode(1)));
  EXPECT_EQ(compactText(tree.root), u"[null,null,null,null,null,1]");
  ASSERT_TRUE(setElementNode(tree.root, 0, newIntegerNode(7)));
  EXPECT_EQ(compactText(tree.root), u"[7,null,null,null,null,1]");
  JsonNode* stray = newNullNode();
  EXPECT_FALSE(setElementNode(tree.root, -1, stray));
  EXPECT_FALSE(setElementNode(tree.root, 1 << 30, stray));
  freeNode(stray);
  EXPECT_EQ(childCount(tree.root), 6);
  ASSERT_TRUE(insertElementNode(tree.root, 0, newIntegerNode(9)));
  // The insertion made seven elements, so index 6 is the last, the 1. After its removal the same
  // index is out of range.
  EXPECT_TRUE(removeElementNode(tree.root, 6));
  EXPECT_FALSE(removeElementNode(tree.root, 6));
  EXPECT_EQ(compactText(tree.root), u"[9,7,null,null,null,null]");
}

// Clearing empties the node itself and leaves key, parent and position alone, so pointers to the
// node remain valid. Its children are gone.
TEST(JsonNodeTest, ClearKeepsKeyAndPlace) {
  OwnedTree tree;
  ASSERT_TRUE(addMemberNode(tree.root, u"a", newIntegerNode(1)));
  JsonNode* b = newArrayNode();
  ASSERT_TRUE(addMemberNode(tree.root, u"b", b));
  ASSERT_TRUE(appendElementNode(b, newStringNode(u"x")));
  ASSERT_TRUE(addMemberNode(tree.root, u"c", newIntegerNode(3)));
  clearNode(b);
  EXPECT_EQ(compactText(tree.root), u"{\"a\":1,\"b\":null,\"c\":3}");
  EXPECT_EQ(findMember(tree.root, u"b"), b);
  EXPECT_EQ(b->parent, tree.root);
}

TEST(JsonNodeTest, ContainerWithoutItsStorageReadsEmpty) {
  OwnedTree tree;
  JsonNode* array = newArrayNode();
  // Frees the storage by hand and then sets the pointer to null, since freeing the tree later
  // would otherwise free it twice.
  listFree(array->value.list);
  array->value.list = nullptr;
  ASSERT_TRUE(addMemberNode(tree.root, u"a", array));
  JsonNode* object = newObjectNode();
  keyTableFree(object->value.table);
  object->value.table = nullptr;
  ASSERT_TRUE(addMemberNode(tree.root, u"o", object));
  EXPECT_EQ(compactText(tree.root), u"{\"a\":[],\"o\":{}}");
  EXPECT_EQ(childCount(array), 0);
  // Adding a child creates the missing storage, for the array here and for the object on the next
  // line.
  ASSERT_TRUE(appendElementNode(array, newIntegerNode(1)));
  ASSERT_TRUE(addMemberNode(object, u"k", newIntegerNode(2)));
  EXPECT_EQ(compactText(tree.root), u"{\"a\":[1],\"o\":{\"k\":2}}");
}

// Arrays and objects alternate so that both kinds are covered at each stage. A version with one
// call per level could run out of stack on 100000 of them.
TEST(JsonNodeTest, DeepTreesFreeAndCopyWithoutRecursion) {
  OwnedTree tree;
  JsonNode* current = tree.root;
  for (int i = 0; i < 100000; ++i) {
    JsonNode* child = i % 2 == 0 ? newArrayNode() : newObjectNode();
    // How a child is attached depends on the parent's type, not on the child's. The root is an
    // object, so the first child goes in under a key.
    ASSERT_TRUE(current->type == JsonType::kArray ? appendElementNode(current, child)
                                                  : addMemberNode(current, u"k", child));
    current = child;
  }
  JsonNode* copy = deepCopyNode(tree.root);
  ASSERT_NE(copy, nullptr);
  JsonTextBuilder original;
  JsonTextBuilder copied;
  ASSERT_TRUE(writeJsonText(tree.root, original, false, true));
  ASSERT_TRUE(writeJsonText(copy, copied, false, true));
  // Compares the builders' texts directly, because the trees are too deep for a helper that
  // recurses.
  EXPECT_EQ(original.text(), copied.text());
  freeNode(copy);
  // Takes down the whole chain while the root itself stays, now a null node, for OwnedTree to
  // free.
  clearNode(tree.root);
  EXPECT_EQ(nodeType(tree.root), JsonType::kNull);
}

}  // namespace
}  // namespace vantor::json
