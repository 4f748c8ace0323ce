// Node-level operations of the native JSON tree: constructors, turning a node
// into an object or array, placing and removing members and elements, deep
// copies, clearing and freeing.
//
// Every node argument may be null; the operations then give null, false, 0 or
// kNone. A node that an operation made and could not place is freed before it
// returns. Freeing, clearing and copying walk the tree with an explicit stack,
// so trees may nest as deep as memory allows. Never throws; a failed
// allocation gives the same result as a missing node. A tree is used by one
// thread at a time.
//
// Ownership: a detached node (from a constructor or deepCopyNode) belongs to
// its maker until an add, insert or set operation places it; an operation
// that fails to place it leaves it with the caller.
#ifndef VANTOR_JSON_JSON_NODE_H_
#define VANTOR_JSON_JSON_NODE_H_

#include <cstdint>
#include <string_view>

#include "json/json_types.h"

namespace vantor::json {

// How far past an array's end an index may reach when the missing elements
// are filled with nulls. A larger gap is refused, so that an index such as
// "[2000000000]" fails instead of exhausting memory.
inline constexpr int32_t kMaxElementGap = 1 << 16;

// Readers.
JsonType nodeType(const JsonNode* node) noexcept;
JsonNode* nodeParent(const JsonNode* node) noexcept;
// Members of an object, elements of an array, 0 for anything else.
int32_t childCount(const JsonNode* node) noexcept;
// The member with `key`; null when there is none or the node is no object.
JsonNode* findMember(const JsonNode* node, std::u16string_view key) noexcept;
// An array's element or an object's member at that place of the member order.
JsonNode* childAt(const JsonNode* node, int32_t index) noexcept;
// True for a host document's root (rootFlag set).
bool isRootNode(const JsonNode* node) noexcept;

// Constructors of detached nodes. An empty `numberText` makes the text from
// the value: "%.13g" for a double, the decimal text for an integer. A number
// text is ASCII: the writer emits it as it stands.
JsonNode* newNullNode() noexcept;
JsonNode* newDoubleNode(double value, std::string_view numberText = {}) noexcept;
JsonNode* newIntegerNode(int64_t value, std::string_view numberText = {}) noexcept;
JsonNode* newBoolNode(bool value) noexcept;
JsonNode* newStringNode(std::u16string_view text) noexcept;  // up to the first zero
// `capacity` 0 or less: 8 slots.
JsonNode* newArrayNode(int32_t capacity = 0) noexcept;
// An object's table starts with `bucketCount` buckets (0 or less: 11) and
// room for `orderCapacity` members (0 or less: 8); both grow as members come.
JsonNode* newObjectNode(int32_t bucketCount = 0, int32_t orderCapacity = 0) noexcept;
// A detached string node (`text` its value) or number or boolean node (`type`
// kDouble, kInteger or kBool; `text` its ASCII number text, the value left 0
// for the caller) whose text lies in the node's own block: one allocation
// instead of two. The text must hold no zero unit.
// With `key`, the node also carries that key for the member it is about to
// become (see keyTableInsert); until it is placed, only freeNode may see it.
JsonNode* newInlineStringNode(std::u16string_view text,
                              const std::u16string_view* key = nullptr) noexcept;
JsonNode* newInlineNumberNode(JsonType type, std::string_view text,
                              const std::u16string_view* key = nullptr) noexcept;

// Moves an inline text of the node into a block of its own, as a node needs
// before its content can move to another node. Out of memory leaves the
// text absent.
void detachInlineText(JsonNode* node) noexcept;

// A node of `type` with that type's default value; null for a type outside
// kNull to kObject.
JsonNode* newNodeOfType(JsonType type) noexcept;

// Clears the node and makes it an empty object (bucketCount <= 0: 11) or
// array (capacity <= 0: 8). True whenever there is a node; when the container
// cannot be made the node is an object or array without one, which reads as
// empty and gets a container on its first add.
bool makeObject(JsonNode* node, int32_t bucketCount = 0) noexcept;
bool makeArray(JsonNode* node, int32_t capacity = 0) noexcept;

// Gives `target` the kind and content of the detached `source` (its children
// move with it), keeping the target's key and place, and frees the source's
// shell. REQUIRES: `source` is detached and does not lie inside `target`.
void adoptNodeContent(JsonNode* target, JsonNode* source) noexcept;

// Frees the node's content and makes it null; its key and place stay.
void clearNode(JsonNode* node) noexcept;
// Frees the node and everything it owns. Its key text is not released here:
// it belongs to the parent's table. REQUIRES: the node is detached or its
// parent is being freed.
void freeNode(JsonNode* node) noexcept;

// Placing. A target of the wrong kind is first made an empty object or array
// (and stays so when the placing fails). A member with an equal key is
// replaced in its place in the member order, and the old member freed.
bool addMemberNode(JsonNode* target, std::u16string_view key, JsonNode* node) noexcept;
// A new key goes to `position` (0 to the member count; else false).
bool insertMemberNode(JsonNode* target, int32_t position, std::u16string_view key,
                      JsonNode* node) noexcept;
bool appendElementNode(JsonNode* target, JsonNode* node) noexcept;
// `index` 0 to the element count; else false.
bool insertElementNode(JsonNode* target, int32_t index, JsonNode* node) noexcept;
// Replaces the element at `index`, or fills nulls up to `index` and appends
// (at most kMaxElementGap past the end). A negative index fails.
bool setElementNode(JsonNode* target, int32_t index, JsonNode* node) noexcept;

// Removing frees the removed node.
bool removeMemberNode(JsonNode* target, std::u16string_view key) noexcept;
bool removeElementNode(JsonNode* target, int32_t index) noexcept;

// Returns a detached copy of the node and its subtree; numbers get texts made
// from their values. A child whose copy cannot be made is left out.
JsonNode* deepCopyNode(const JsonNode* node) noexcept;

// A new host-document root (rootFlag 1) or main-document root (rootFlag 0):
// an empty object with the default table; null when memory runs out.
JsonNode* createDocumentRoot(bool hostVariant) noexcept;
// Frees a root with everything it owns; nothing for null.
void freeDocumentTree(JsonNode* root) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_NODE_H_
