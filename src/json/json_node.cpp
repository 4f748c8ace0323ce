/*
 * Builds, edits, copies and frees the nodes of the JSON tree. Constructors return detached nodes;
 * the placing functions hand them to a container's key table or list and set `parent`, which stays
 * unset or is restored when placing fails. Freeing goes through clearNode, which first frees all
 * descendants by climbing `parent` links and then releases what the emptied node still owns. The
 * `inlineParts` bits decide which texts are released separately and which go with the node's
 * block, so code that moves or frees content has to check them first. Document roots add an arena
 * around the same operations.
 */
#include "json/json_node.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "json/heap_stack.h"
#include "json/json_arena.h"
#include "json/json_key_table.h"
#include "json/json_list.h"
#include "json/json_text.h"
#include "platform/number_text.h"

namespace vantor::json {
namespace {

// Number texts of boolean nodes, which keep 1 or 0 in `value.integer` beside them.
constexpr std::string_view kTrueText = "true";
constexpr std::string_view kFalseText = "false";

// Returns a detached node whose fields hold their defaults apart from the type. ensureTable
// depends on this for a new object: it creates a table only where the pointer is still null.
JsonNode* allocateNode(JsonType type) noexcept {
  void* block = jsonAllocate(sizeof(JsonNode));
  if (block == nullptr) {
    return nullptr;
  }
  auto* node = new (block) JsonNode{};
  node->type = type;
  return node;
}

// Formatting can throw when memory runs out, and an exception leaving a noexcept function would
// end the program, so it is turned into null here. The formatted temporary lives until the copy
// has been made.
char* doubleText(double value) noexcept {
  try {
    return copyJsonText(std::string_view(platform::formatDoubleG13(value)));
  } catch (...) {
    return nullptr;
  }
}

char* integerText(int64_t value) noexcept {
  try {
    return copyJsonText(std::string_view(platform::formatInteger(value)));
  } catch (...) {
    return nullptr;
  }
}

// Gives a new number or boolean node its text; without one (memory ran out)
// the node is freed and there is none.
JsonNode* withNumberText(JsonNode* node, char* text) noexcept {
  // The constructors build the text without checking the node first, so either argument may be
  // null here. Whichever half was made is released, and callers get a complete node or none.
  if (node == nullptr || text == nullptr) {
    freeJsonText(text);
    jsonFree(node);
    return nullptr;
  }
  node->numberText = text;
  return node;
}

bool isContainer(const JsonNode* node) noexcept {
  return node->type == JsonType::kArray || node->type == JsonType::kObject;
}

// Detaches and returns the last child of a container, or null when it has
// none. A member's key text is released with it, as its table would.
JsonNode* popLastChild(JsonNode* node) noexcept {
  // The child is taken straight from the member order instead of through keyTableRemove. That is
  // enough because clearNode, the one user of this path, frees the whole table once the children
  // are gone. Taking from the end means no later item has to move.
  JsonList* list = nullptr;
  if (node->type == JsonType::kArray) {
    list = node->value.list;
  } else if (node->type == JsonType::kObject && node->value.table != nullptr) {
    list = node->value.table->order;
  }
  if (list == nullptr || list->count == 0) {
    return nullptr;
  }
  auto* child = static_cast<JsonNode*>(list->items[--list->count]);
  list->items[list->count] = nullptr;
  if (node->type == JsonType::kObject) {
    --node->value.table->memberCount;
    releaseMemberKey(child);
  }
  return child;
}

// Releases what a node without children still owns and makes it null.
void releaseChildlessContent(JsonNode* node) noexcept {
  // An inline text points into the middle of the node's own block, so passing it to freeJsonText
  // would free an address that was never allocated by itself. Dropping the pointer and the bit is
  // all that is needed, and the key bits stay as they are.
  if ((node->inlineParts & kInlineText) != 0) {
    // The text goes with the node's block.
    node->inlineParts &= ~kInlineText;
    node->numberText = nullptr;
    node->value.integer = 0;
    node->type = JsonType::kNull;
    return;
  }
  switch (node->type) {
    case JsonType::kString:
      freeJsonText(node->value.text);
      break;
    case JsonType::kArray:
      listFree(node->value.list);
      break;
    case JsonType::kObject:
      keyTableFree(node->value.table);
      break;
    default:
      break;
  }
  // Number and boolean nodes reach this through the default case: a separately allocated number
  // text is all they own.
  freeJsonText(node->numberText);
  node->numberText = nullptr;
  node->value.integer = 0;
  node->type = JsonType::kNull;
}

// Frees every descendant of `node` without recursion: descends into the last
// child, frees nodes that have no children left, and climbs through `parent`.
void freeDescendants(JsonNode* node) noexcept {
  // For [1,[2]] the walk pops the inner array, then its 2, frees the 2, climbs to the inner array,
  // finds it empty and frees it, climbs to the outer array, pops the 1, frees it and stops. Each
  // node is freed only after its last child, and the stack depth stays constant at any nesting.
  JsonNode* current = node;
  while (current != nullptr) {
    JsonNode* child = popLastChild(current);
    if (child != nullptr) {
      // The climb back depends on this link, so it is set from the walk itself rather than taken
      // as found in the child.
      child->parent = current;
      current = child;
      continue;
    }
    // The starting node is left allocated, with its emptied container, for releaseChildlessContent
    // to finish.
    if (current == node) {
      return;
    }
    // Read before the node is freed, since the link lies in the block that goes away.
    JsonNode* up = current->parent;
    releaseChildlessContent(current);
    jsonFree(current);
    current = up;
  }
}

// Creates the table on demand. An object whose table could not be made earlier, as makeObject may
// leave it, gets another try here at its next add.
bool ensureTable(JsonNode* node) noexcept {
  if (node->value.table == nullptr) {
    node->value.table = keyTableCreate();
  }
  return node->value.table != nullptr;
}

bool ensureList(JsonNode* node) noexcept {
  if (node->value.list == nullptr) {
    node->value.list = listCreate();
  }
  return node->value.list != nullptr;
}

// Attaches a key table whatever `type` says, so it fits kObject alone, which is what newObjectNode
// passes.
JsonNode* newContainerNode(JsonType type) noexcept {
  JsonNode* node = allocateNode(type);
  if (node != nullptr && !ensureTable(node)) {
    jsonFree(node);
    return nullptr;
  }
  return node;
}

// A detached copy of the node alone: containers come out empty.
JsonNode* copyWithoutChildren(const JsonNode* node) noexcept {
  // Values are rebuilt through the public constructors, so the copy has its own texts even when
  // the source's text was inline or its key shared. Number texts are made anew from the value: a
  // source spelled 1.50 comes out as 1.5.
  switch (node->type) {
    case JsonType::kNull:
      return newNullNode();
    case JsonType::kDouble:
      return newDoubleNode(node->value.number);
    case JsonType::kInteger:
      return newIntegerNode(node->value.integer);
    case JsonType::kBool:
      return newBoolNode(node->value.integer != 0);
    case JsonType::kString:
      return newStringNode(jsonTextView(node->value.text));
    case JsonType::kArray:
      return newArrayNode();
    case JsonType::kObject:
      return newObjectNode();
    default:
      return nullptr;
  }
}

// A detached node of `type` whose text (and key, unless shared) lie in its
// own block: the node, then the key, then the text, each zero-terminated.
template <typename Char>
JsonNode* newInlineNode(JsonType type, std::basic_string_view<Char> text,
                        const std::u16string_view* key) noexcept {
  // A key shared in the current arena takes no room in the block.
  const uint32_t keyHash = key == nullptr ? 0 : jsonKeyHash(*key);
  // A non-null result is a reference this function must hand to the node or give back, which is
  // why both failure exits below release it. Null with a key present means the key is copied into
  // the block instead.
  char16_t* sharedKey = key == nullptr ? nullptr : shareKey(*key, keyHash);
  const size_t keyUnits = key == nullptr || sharedKey != nullptr ? 0 : key->size() + 1;
  // Key and text each get less than half of the char16_t units that fit beside the node, so the
  // sum of sizes below cannot wrap around.
  constexpr size_t kRoom = (SIZE_MAX - sizeof(JsonNode)) / sizeof(char16_t) / 2;
  if (text.size() >= kRoom - 1 || keyUnits >= kRoom) {
    releaseSharedKey(sharedKey);
    return nullptr;
  }
  // With an unshared key "ab" and the UTF-16 text "xyz" the block holds the node, 3 key units (6
  // bytes) and 4 text units (8 bytes), 14 bytes past the node. With the ASCII text "12" it is 6 +
  // 3 = 9 bytes.
  const size_t bytes =
      sizeof(JsonNode) + keyUnits * sizeof(char16_t) + (text.size() + 1) * sizeof(Char);
  void* block = jsonAllocate(bytes);
  if (block == nullptr) {
    releaseSharedKey(sharedKey);
    return nullptr;
  }
  auto* node = new (block) JsonNode{};
  node->type = type;
  // The key comes before the text because it needs char16_t alignment: after an ASCII text of odd
  // length it would start at an odd address. With no key in the block `keyUnits` is 0 and the text
  // starts right behind the node.
  auto* keyCopy = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(JsonNode));
  auto* copy = reinterpret_cast<Char*>(keyCopy + keyUnits);
  // Neither memcpy writes a terminator, so the zero after the text and after the key must already
  // be in the block that jsonAllocate returned.
  if (!text.empty()) {
    std::memcpy(copy, text.data(), text.size() * sizeof(Char));
  }
  if constexpr (std::is_same_v<Char, char16_t>) {
    node->value.text = copy;
  } else {
    node->numberText = copy;
  }
  node->inlineParts = kInlineText;
  if (sharedKey != nullptr) {
    node->key = sharedKey;
    node->keyHash = keyHash;
    node->inlineParts |= kSharedKey;
  } else if (key != nullptr) {
    if (!key->empty()) {
      std::memcpy(keyCopy, key->data(), key->size() * sizeof(char16_t));
    }
    node->key = keyCopy;
    node->keyHash = keyHash;
    node->inlineParts |= kInlineKey;
  }
  return node;
}

}  // namespace

JsonNode* newInlineStringNode(std::u16string_view text, const std::u16string_view* key) noexcept {
  return newInlineNode(JsonType::kString, text, key);
}

JsonNode* newInlineNumberNode(JsonType type, std::string_view text,
                              const std::u16string_view* key) noexcept {
  return newInlineNode(type, text, key);
}

void detachInlineText(JsonNode* node) noexcept {
  if (node == nullptr || (node->inlineParts & kInlineText) == 0) {
    return;
  }
  // The bit has to go together with the pointer change: while it is set, releaseChildlessContent
  // would treat the new separate text as part of the block and not free it. The old characters
  // stay in the node's block until that is freed.
  node->inlineParts &= ~kInlineText;
  if (node->type == JsonType::kString) {
    node->value.text = copyJsonText(jsonTextView(node->value.text));
  } else {
    node->numberText = copyJsonText(jsonTextView(node->numberText));
  }
}

JsonType nodeType(const JsonNode* node) noexcept {
  return node == nullptr ? JsonType::kNone : node->type;
}

JsonNode* nodeParent(const JsonNode* node) noexcept {
  return node == nullptr ? nullptr : node->parent;
}

int32_t childCount(const JsonNode* node) noexcept {
  if (node == nullptr) {
    return 0;
  }
  // A container node may have a null table or list after a failed allocation; it then counts as
  // empty.
  if (node->type == JsonType::kObject && node->value.table != nullptr) {
    return node->value.table->memberCount;
  }
  if (node->type == JsonType::kArray && node->value.list != nullptr) {
    return node->value.list->count;
  }
  return 0;
}

JsonNode* findMember(const JsonNode* node, std::u16string_view key) noexcept {
  if (node == nullptr || node->type != JsonType::kObject) {
    return nullptr;
  }
  return keyTableFind(node->value.table, key);
}

JsonNode* childAt(const JsonNode* node, int32_t index) noexcept {
  if (node == nullptr) {
    return nullptr;
  }
  if (node->type == JsonType::kArray) {
    return static_cast<JsonNode*>(listGet(node->value.list, index));
  }
  if (node->type == JsonType::kObject && node->value.table != nullptr) {
    return static_cast<JsonNode*>(listGet(node->value.table->order, index));
  }
  return nullptr;
}

bool isRootNode(const JsonNode* node) noexcept {
  return node != nullptr && node->rootFlag != 0;
}

JsonNode* newNullNode() noexcept {
  return allocateNode(JsonType::kNull);
}

JsonNode* newDoubleNode(double value, std::string_view numberText) noexcept {
  JsonNode* node = allocateNode(JsonType::kDouble);
  if (node != nullptr) {
    node->value.number = value;
  }
  // A given text is kept as spelled, so a value of 1.5 can carry "1.50".
  return withNumberText(node, numberText.empty() ? doubleText(value) : copyJsonText(numberText));
}

JsonNode* newIntegerNode(int64_t value, std::string_view numberText) noexcept {
  JsonNode* node = allocateNode(JsonType::kInteger);
  if (node != nullptr) {
    node->value.integer = value;
  }
  return withNumberText(node, numberText.empty() ? integerText(value) : copyJsonText(numberText));
}

JsonNode* newBoolNode(bool value) noexcept {
  JsonNode* node = allocateNode(JsonType::kBool);
  if (node != nullptr) {
    node->value.integer = value ? 1 : 0;
  }
  return withNumberText(node, copyJsonText(value ? kTrueText : kFalseText));
}

JsonNode* newStringNode(std::u16string_view text) noexcept {
  // Cutting comes before the empty test, so a text that begins with a zero unit gives an empty
  // string node. Such a node is returned without a text block.
  text = untilZero(text);
  JsonNode* node = allocateNode(JsonType::kString);
  if (node == nullptr || text.empty()) {
    return node;
  }
  node->value.text = copyJsonText(text);
  if (node->value.text == nullptr) {
    jsonFree(node);
    return nullptr;
  }
  return node;
}

JsonNode* newArrayNode(int32_t capacity) noexcept {
  JsonNode* node = allocateNode(JsonType::kArray);
  if (node == nullptr) {
    return nullptr;
  }
  node->value.list = listCreate(capacity <= 0 ? kDefaultListCapacity : capacity);
  if (node->value.list == nullptr) {
    jsonFree(node);
    return nullptr;
  }
  return node;
}

JsonNode* newObjectNode(int32_t bucketCount, int32_t orderCapacity) noexcept {
  // With either size given the table is made directly: a bucket count of 0 or less becomes the
  // default, while the order capacity is passed on as it is.
  if (bucketCount <= 0 && orderCapacity <= 0) {
    return newContainerNode(JsonType::kObject);
  }
  JsonNode* node = allocateNode(JsonType::kObject);
  if (node == nullptr) {
    return nullptr;
  }
  node->value.table = keyTableCreate(bucketCount <= 0 ? kDefaultBucketCount : bucketCount,
                                     kDefaultLoadFactor, orderCapacity);
  if (node->value.table == nullptr) {
    jsonFree(node);
    return nullptr;
  }
  return node;
}

JsonNode* newNodeOfType(JsonType type) noexcept {
  switch (type) {
    case JsonType::kNull:
      return newNullNode();
    case JsonType::kDouble:
      return newDoubleNode(0.0);
    case JsonType::kInteger:
      return newIntegerNode(0);
    case JsonType::kBool:
      return newBoolNode(false);
    case JsonType::kString:
      return newStringNode({});
    case JsonType::kArray:
      return newArrayNode();
    case JsonType::kObject:
      return newObjectNode();
    default:
      return nullptr;
  }
}

bool makeObject(JsonNode* node, int32_t bucketCount) noexcept {
  if (node == nullptr) {
    return false;
  }
  // The old content must be released while `type` still names its kind, because the release picks
  // the matching free function by type.
  clearNode(node);
  node->type = JsonType::kObject;
  node->value.table = keyTableCreate(bucketCount <= 0 ? kDefaultBucketCount : bucketCount);
  return true;
}

bool makeArray(JsonNode* node, int32_t capacity) noexcept {
  if (node == nullptr) {
    return false;
  }
  clearNode(node);
  node->type = JsonType::kArray;
  node->value.list = listCreate(capacity <= 0 ? kDefaultListCapacity : capacity);
  return true;
}

void clearNode(JsonNode* node) noexcept {
  if (node == nullptr) {
    return;
  }
  // Children go first: releaseChildlessContent frees the table or list itself, not the nodes it
  // points at.
  freeDescendants(node);
  releaseChildlessContent(node);
}

void adoptNodeContent(JsonNode* target, JsonNode* source) noexcept {
  if (target == nullptr || source == nullptr) {
    return;
  }
  // Must come before the content moves: an inline text lies in the source's block, which is freed
  // at the end, and the target would keep a dangling pointer.
  detachInlineText(source);
  clearNode(target);
  target->type = source->type;
  target->value = source->value;
  target->numberText = source->numberText;
  // The moved children still name the source as parent, and freeDescendants and nodeParent rely on
  // that link.
  for (int32_t i = 0; i < childCount(target); ++i) {
    childAt(target, i)->parent = target;
  }
  // Only the shell is freed. freeNode would also release the content that now belongs to the
  // target.
  jsonFree(source);
}

void freeNode(JsonNode* node) noexcept {
  if (node == nullptr) {
    return;
  }
  // Clears the inline-text bit at most, so the shared-key bit tested next is still there.
  clearNode(node);
  // A node made with a shared key for a member it never became still holds
  // its reference; a placed member's key went with its table entry.
  if ((node->inlineParts & kSharedKey) != 0) {
    node->inlineParts &= ~kSharedKey;
    releaseSharedKey(node->key);
    node->key = nullptr;
  }
  jsonFree(node);
}

namespace {

// Makes `target` an object with a table, as every member add needs.
bool prepareObject(JsonNode* target) noexcept {
  // The result of makeObject is not needed: it leaves a null table when memory runs out, and
  // ensureTable then tries once more and decides the outcome.
  if (target->type != JsonType::kObject) {
    makeObject(target);
  }
  return ensureTable(target);
}

bool prepareArray(JsonNode* target) noexcept {
  if (target->type != JsonType::kArray) {
    makeArray(target);
  }
  return ensureList(target);
}

bool placeMember(JsonNode* target, int32_t position, std::u16string_view key,
                 JsonNode* node) noexcept {
  if (target == nullptr || node == nullptr || !prepareObject(target)) {
    return false;
  }
  JsonNode* old = nullptr;
  JsonNode* const oldParent = node->parent;
  // Set before the table call and put back on failure, so a caller whose node was refused gets it
  // with its former parent link.
  node->parent = target;
  const int result = keyTablePlace(target->value.table, position, key, node, &old);
  if (result == kKeyInsertFailed) {
    node->parent = oldParent;
    return false;
  }
  if (result == kKeyReplaced) {
    // Freed only after the table has switched to the new node. `key` may be a view of the old
    // member's stored key, as when the merge code replaces a member under its own key.
    freeNode(old);
  }
  return true;
}

// Appends a null element; false (nothing added) when that fails.
bool appendNull(JsonNode* array) noexcept {
  JsonNode* filler = newNullNode();
  if (filler == nullptr) {
    return false;
  }
  filler->parent = array;
  if (listAppend(array->value.list, filler) < 0) {
    jsonFree(filler);
    return false;
  }
  return true;
}

}  // namespace

bool addMemberNode(JsonNode* target, std::u16string_view key, JsonNode* node) noexcept {
  // Position -1 asks for the end of the member order.
  return placeMember(target, -1, key, node);
}

bool insertMemberNode(JsonNode* target, int32_t position, std::u16string_view key,
                      JsonNode* node) noexcept {
  if (position < 0) {
    if (target != nullptr && node != nullptr) {
      // Comes before the lookup, so a target of another kind becomes an empty object even though
      // the insert then fails for lack of the key.
      prepareObject(target);
    }
    // A new key at a negative position fails; an existing key is replaced in place.
    if (findMember(target, key) == nullptr) {
      return false;
    }
    // The key exists, so the member keeps its place and the number does not matter; 0 merely
    // avoids -1, which placeMember uses for appending.
    position = 0;
  }
  return placeMember(target, position, key, node);
}

bool appendElementNode(JsonNode* target, JsonNode* node) noexcept {
  if (target == nullptr || node == nullptr || !prepareArray(target)) {
    return false;
  }
  if (listAppend(target->value.list, node) < 0) {
    return false;
  }
  // Set only once the list has taken the node, so a failed append leaves the caller's node
  // untouched.
  node->parent = target;
  return true;
}

bool insertElementNode(JsonNode* target, int32_t index, JsonNode* node) noexcept {
  if (target == nullptr || node == nullptr || !prepareArray(target)) {
    return false;
  }
  if (listInsertAt(target->value.list, index, node) < 0) {
    return false;
  }
  node->parent = target;
  return true;
}

bool setElementNode(JsonNode* target, int32_t index, JsonNode* node) noexcept {
  // The index is tested last, so a negative index still turns a target of another kind into an
  // empty array before failing.
  if (target == nullptr || node == nullptr || !prepareArray(target) || index < 0) {
    return false;
  }
  JsonList* list = target->value.list;
  if (index < list->count) {
    auto* old = static_cast<JsonNode*>(list->items[index]);
    // The slot gets the new node before the old one is freed, so the list at no point holds a
    // freed pointer.
    list->items[index] = node;
    node->parent = target;
    freeNode(old);
    return true;
  }
  // Here `index` is at least `count`, so the difference cannot be negative or overflow. In an
  // empty array index 65536 is still accepted and 65537 is refused.
  if (index - list->count > kMaxElementGap) {
    return false;
  }
  // With 3 elements and index 5, nulls go to 3 and 4 and the node is then appended as 5. Nulls
  // already added stay when a later step fails.
  while (list->count < index) {
    if (!appendNull(target)) {
      return false;
    }
  }
  return appendElementNode(target, node);
}

bool removeMemberNode(JsonNode* target, std::u16string_view key) noexcept {
  if (target == nullptr || target->type != JsonType::kObject) {
    return false;
  }
  JsonNode* member = keyTableRemove(target->value.table, key);
  if (member == nullptr) {
    return false;
  }
  freeNode(member);
  return true;
}

bool removeElementNode(JsonNode* target, int32_t index) noexcept {
  if (target == nullptr || target->type != JsonType::kArray) {
    return false;
  }
  // Fetched before the removal because listRemoveAt reports only success, and the pointer is
  // needed to free the node. An index out of range gives null and ends in false.
  auto* element = static_cast<JsonNode*>(listGet(target->value.list, index));
  if (element == nullptr || !listRemoveAt(target->value.list, index)) {
    return false;
  }
  freeNode(element);
  return true;
}

JsonNode* deepCopyNode(const JsonNode* node) noexcept {
  if (node == nullptr) {
    return nullptr;
  }
  JsonNode* root = copyWithoutChildren(node);
  if (root == nullptr || !isContainer(node)) {
    return root;
  }
  struct Frame {
    const JsonNode* source;
    JsonNode* copy;
    int32_t next;
  };
  HeapStack<Frame> stack;
  // Without room for even the first frame the copy is returned as an empty container.
  if (!stack.push({node, root, 0})) {
    return root;
  }
  while (!stack.empty()) {
    Frame& frame = stack.top();
    if (frame.next >= childCount(frame.source)) {
      stack.pop();
      continue;
    }
    // `next` advances before the child is handled, so once a nested container is finished the
    // parent's frame goes on with the following child.
    const JsonNode* child = childAt(frame.source, frame.next++);
    // Taken out of the frame here, so nothing reads `frame` after the push below, which may move
    // the stack's storage.
    JsonNode* const parentCopy = frame.copy;
    JsonNode* copy = child == nullptr ? nullptr : copyWithoutChildren(child);
    if (copy == nullptr) {
      continue;
    }
    // A copy is placed in its parent while still empty and filled later through its own frame. For
    // {"a":[1]} the empty array is added under "a" first, and the 1 is appended to it in the next
    // round.
    const bool placed = parentCopy->type == JsonType::kObject
                            ? addMemberNode(parentCopy, jsonTextView(child->key), copy)
                            : appendElementNode(parentCopy, copy);
    if (!placed) {
      freeNode(copy);
      continue;
    }
    if (isContainer(child)) {
      // When the stack cannot grow, the child's copy stays an empty container.
      stack.push({child, copy, 0});
    }
  }
  return root;
}

JsonNode* createDocumentRoot(bool hostVariant) noexcept {
  // The root and its table come from the document's own arena; without one
  // the document lives on the process heap.
  JsonArena* arena = arenaCreate();
  JsonNode* root = nullptr;
  {
    // The scope ends before the root is checked, so it covers just the allocations of the root and
    // its table.
    ArenaScope scope(arena);
    root = newObjectNode();
  }
  if (root == nullptr) {
    arenaCloseDocument(arena);
    arenaFinishDocument(arena);
    return nullptr;
  }
  root->rootFlag = hostVariant ? 1 : 0;
  return root;
}

void freeDocumentTree(JsonNode* root) noexcept {
  // Only the arena the root itself came from is the document's: a root
  // whose arena could not be made is a process-heap block.
  JsonArena* arena = arenaOf(root);
  // The arena was looked up above because freeNode releases the root's block. Closing comes before
  // the tree is freed and finishing after it, the same order as in createDocumentRoot's failure
  // path.
  arenaCloseDocument(arena);
  freeNode(root);
  arenaFinishDocument(arena);
}

}  // namespace vantor::json
