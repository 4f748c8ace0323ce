/*
 * Carries out path-based reads and edits on a JSON tree through a handle that holds nothing but a
 * node pointer. Most GBK calls convert their path, key and text to UTF-16 and forward to the W
 * form, which resolves the path with `find`, which only looks, or `make`, which builds what is
 * absent. The node, copy and scalar-value creators then go through `placeNewNode`, `placeCopy` or
 * `setContent`; these open an `ArenaScope` on the edited document before they allocate, so new
 * records come from its arena. The choice between `find` and `make` decides whether a failed call
 * can leave the tree changed.
 */
#include "json/json_node_ref.h"

#include <cmath>

#include "json/json_arena.h"
#include "json/json_merge.h"
#include "json/json_node.h"
#include "json/json_number.h"
#include "json/json_path.h"
#include "json/json_text.h"
#include "json/json_writer.h"
#include "platform/codec.h"

namespace vantor::json {
namespace {

using platform::CodePage;

// Cuts the text at its first zero before converting, so paths, keys and values from the GBK forms
// reach the W forms already shortened. `toGbk` does no such cut on the way back.
std::u16string fromGbk(std::string_view text) {
  return platform::codePageToUtf16(untilZero(text));
}

std::string toGbk(std::u16string_view text) {
  return platform::utf16ToCodePage(text);
}

std::vector<std::string> keysToGbk(const std::vector<std::u16string>& keys) {
  std::vector<std::string> converted;
  converted.reserve(keys.size());
  for (const auto& key : keys) {
    converted.push_back(toGbk(key));
  }
  return converted;
}

// An object's keys in member order; false for anything but an object with
// a member table.
bool memberKeys(const JsonNode* node, std::vector<std::u16string>& keys) {
  // The null-table test comes with the type test because an object node can exist without a member
  // table; such a node is reported like a non-object, and the caller's output stays as it was.
  if (nodeType(node) != JsonType::kObject || node->value.table == nullptr) {
    return false;
  }
  const int32_t count = childCount(node);
  keys.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Appends without clearing first, so `keys` has to arrive empty; both callers pass a fresh
    // local vector. An object that has a table but no members gives true with no keys, which is a
    // different answer from false.
    keys.emplace_back(jsonTextView(childAt(node, i)->key));
  }
  return true;
}

// Doubles as the null check for callers: once it gives true they may dereference the node and read
// `numberText`. Booleans count because they keep their text in that same field.
bool isNumberLike(const JsonNode* node) {
  return node != nullptr && (node->type == JsonType::kDouble || node->type == JsonType::kInteger ||
                             node->type == JsonType::kBool);
}

// The node's JSON text written straight in `codePage`; "" when there is no
// node or the write fails.
std::string writeBytes(const JsonNode* node, CodePage codePage, bool pretty, bool escape,
                       int32_t initialSize) {
  std::string text;
  if (node != nullptr && !writeJsonBytes(node, text, codePage, pretty, escape, initialSize)) {
    // Drops whatever a failed write left in the buffer, so a caller gets either the whole text or
    // "", never a truncated document.
    text.clear();
  }
  return text;
}

// The setters: `makeValue` makes the value as a detached node, which then
// gives the target its content. A value that cannot be made leaves null.
template <typename MakeValue>
bool setContent(JsonNode* target, MakeValue makeValue) {
  // Must come before the scope is opened, since the arena is looked up from the target. This is
  // also how a setter reports that `make` gave no node.
  if (target == nullptr) {
    return false;
  }
  // Edits take their records from the arena of the edited document.
  ArenaScope scope(arenaOf(target));
  // The factory runs inside the scope, not in the setter before the call; this is why setters pass
  // a lambda instead of a finished node. The target still holds its old content at this moment, so
  // anything `makeValue` reads from there has not been freed yet.
  JsonNode* value = makeValue();
  if (value == nullptr) {
    clearNode(target);
    return false;
  }
  // Only the content moves over; the target node itself stays in the tree, so handles on it remain
  // valid and now see the new value.
  adoptNodeContent(target, value);
  return true;
}

// The new-node family: a node of `type`, placed in `target` by `place`; null
// (the node freed) when there is no target or it cannot be placed.
template <typename Place>
JsonNode* placeNewNode(JsonNode* target, JsonType type, Place place) {
  ArenaScope scope(arenaOf(target));
  // A null target gets no node at all, so nothing has to be freed for it. The path was already
  // built by the caller's `make`, which runs as an argument before this function starts; an
  // unknown `type` therefore yields null but leaves the built path behind.
  JsonNode* node = target == nullptr ? nullptr : newNodeOfType(type);
  if (node != nullptr && !place(target, node)) {
    // A node that `place` refused belongs to no parent, so it has to be freed here. After a
    // successful `place` the tree owns it and this function must not free it.
    freeNode(node);
    return nullptr;
  }
  return node;
}

// The copy family. The source is copied before `buildTarget` builds the
// path, so a source inside the part the path rebuilds is read while it still
// exists. With `buildWithoutSource` ("put" kind) the path is built even when
// there is no source.
template <typename Build, typename Place>
bool placeCopy(const JsonNode* self, const JsonNode* source, bool buildWithoutSource,
               Build buildTarget, Place place) {
  // An empty handle stops every kind of copy. An empty source stops only the calls that pass false
  // for `buildWithoutSource`; with true the code goes on, builds the path and then fails for lack
  // of a copy.
  if (self == nullptr || (source == nullptr && !buildWithoutSource)) {
    return false;
  }
  // The arena is that of the handle being edited, not of the source. A copy taken from another
  // document thus gets its records from the document it is going to live in.
  ArenaScope scope(arenaOf(self));
  // Keep this ahead of `buildTarget`. Take a handle on the root, the path "a.b" and a source that
  // is the string at "a": building the path turns "a" into an object and discards the string, but
  // the copy already holds it.
  JsonNode* copy = deepCopyNode(source);
  JsonNode* target = buildTarget();
  if (target == nullptr || copy == nullptr || !place(target, copy)) {
    // Reached in three cases: no target, no copy, or a refused placement. `copy` may therefore be
    // null here, and `freeNode` has to accept that. On success the tree has taken the copy over.
    freeNode(copy);
    return false;
  }
  return true;
}

// A number text reads the same in ASCII, GBK and UTF-16.
std::u16string widenedNumberText(const JsonNode* node) {
  // Reads the node without a null check, so callers test it with `isNumberLike` first. Each ASCII
  // byte becomes one UTF-16 unit: "-1.5" gives four units, with no code page conversion.
  const std::string_view ascii = jsonTextView(node->numberText);
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

// The lookup behind readers and removals; it never builds. It is const because the handle does not
// change, yet it returns a mutable node, so constness of a handle says nothing about constness of
// its tree.
template <typename V>
JsonNode* BasicJsonNodeRef<V>::find(std::u16string_view path) const {
  return findNode(node_, untilZero(path));
}

// The lookup behind the creators. It may change the tree even if the calling operation fails
// later, so do not use it in a reader; the result can be null and callers have to allow for that.
template <typename V>
JsonNode* BasicJsonNodeRef<V>::make(std::u16string_view path) const {
  return findOrCreateNode(node_, untilZero(path));
}

// --- Writing ---

template <typename V>
std::u16string BasicJsonNodeRef<V>::toJsonW(std::u16string_view path, bool pretty, bool escape,
                                            int32_t initialSize) const {
  const JsonNode* node = find(path);
  if (node == nullptr) {
    return {};
  }
  JsonTextBuilder builder(initialSize);
  if (!writeJsonText(node, builder, pretty, escape)) {
    return {};
  }
  // The characters are copied out because the builder, which holds the text, is destroyed on
  // return.
  return std::u16string(builder.text());
}

template <typename V>
std::string BasicJsonNodeRef<V>::toJson(std::string_view path, bool pretty, bool escape,
                                        int32_t initialSize) const {
  // The writer produces GBK directly instead of converting the result of `toJsonW`, so no second
  // full copy of the document is made in UTF-16.
  return writeBytes(find(fromGbk(path)), CodePage::kGbk, pretty, escape, initialSize);
}

template <typename V>
std::string BasicJsonNodeRef<V>::toJsonUtf8(std::string_view utf8Path, bool pretty, bool escape,
                                            int32_t initialSize) const {
  // The path is decoded as UTF-8 here, not with `fromGbk`; the same bytes read as GBK would name
  // different keys as soon as they leave ASCII.
  return writeBytes(find(platform::codePageToUtf16(untilZero(utf8Path), CodePage::kUtf8)),
                    CodePage::kUtf8, pretty, escape, initialSize);
}

// --- Navigation ---

template <typename V>
JsonType BasicJsonNodeRef<V>::getTypeW(std::u16string_view path) const {
  return nodeType(find(path));
}

template <typename V>
JsonType BasicJsonNodeRef<V>::getType(std::string_view path) const {
  return getTypeW(fromGbk(path));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getParentW(std::u16string_view path) const {
  return Ref(nodeParent(find(path)));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getParent(std::string_view path) const {
  return getParentW(fromGbk(path));
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getCountW(std::u16string_view path) const {
  return childCount(find(path));
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getCount(std::string_view path) const {
  return getCountW(fromGbk(path));
}

// --- Removal: a path that names nothing is left unbuilt ---

template <typename V>
bool BasicJsonNodeRef<V>::removeMemberW(std::u16string_view path, std::u16string_view key) const {
  return removeMemberNode(find(path), untilZero(key));
}

template <typename V>
bool BasicJsonNodeRef<V>::removeMember(std::string_view path, std::string_view key) const {
  return removeMemberW(fromGbk(path), fromGbk(key));
}

template <typename V>
bool BasicJsonNodeRef<V>::removeElementW(std::u16string_view path, int32_t index) const {
  return removeElementNode(find(path), index);
}

template <typename V>
bool BasicJsonNodeRef<V>::removeElement(std::string_view path, int32_t index) const {
  return removeElementW(fromGbk(path), index);
}

template <typename V>
void BasicJsonNodeRef<V>::clearW(std::u16string_view path) const {
  clearNode(find(path));
}

template <typename V>
void BasicJsonNodeRef<V>::clear(std::string_view path) const {
  clearW(fromGbk(path));
}

// --- New nodes ---

template <typename V>
JsonNode* BasicJsonNodeRef<V>::newNode(JsonType type) const {
  // The handle's node serves only to tell whether the handle is empty. The result is not linked
  // into its tree, so it is up to the caller to place it or free it.
  return node_ == nullptr ? nullptr : newNodeOfType(type);
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::addMemberW(std::u16string_view path,
                                                    std::u16string_view key, JsonType type) const {
  // `key` is a view captured by reference; that is sound because `placeNewNode` runs the lambda
  // before it returns and does not keep it.
  return Ref(placeNewNode(make(path), type, [&](JsonNode* target, JsonNode* node) {
    return addMemberNode(target, untilZero(key), node);
  }));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::addMember(std::string_view path, std::string_view key,
                                                   JsonType type) const {
  return addMemberW(fromGbk(path), fromGbk(key), type);
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::insertMemberW(std::u16string_view path, int32_t position,
                                                       std::u16string_view key,
                                                       JsonType type) const {
  // A position outside 0 to the member count makes the insertion fail; `placeNewNode` then frees
  // the node and the result is an empty handle. With two members, position 2 appends and position
  // 3 is refused, though the path stays built.
  return Ref(placeNewNode(make(path), type, [&](JsonNode* target, JsonNode* node) {
    return insertMemberNode(target, position, untilZero(key), node);
  }));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::insertMember(std::string_view path, int32_t position,
                                                      std::string_view key, JsonType type) const {
  return insertMemberW(fromGbk(path), position, fromGbk(key), type);
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::appendElementW(std::u16string_view path,
                                                        JsonType type) const {
  return Ref(placeNewNode(make(path), type, appendElementNode));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::appendElement(std::string_view path, JsonType type) const {
  return appendElementW(fromGbk(path), type);
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::insertElementW(std::u16string_view path, int32_t index,
                                                        JsonType type) const {
  return Ref(placeNewNode(make(path), type, [&](JsonNode* target, JsonNode* node) {
    return insertElementNode(target, index, node);
  }));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::insertElement(std::string_view path, int32_t index,
                                                       JsonType type) const {
  return insertElementW(fromGbk(path), index, type);
}

// --- Copies: the source is copied before the target path is built ---

template <typename V>
bool BasicJsonNodeRef<V>::addMemberCopyW(std::u16string_view path, std::u16string_view key,
                                         const Ref& other) const {
  return placeCopy(
      node_, other.node_, false, [&] { return make(path); },
      [&](JsonNode* target, JsonNode* copy) {
        return addMemberNode(target, untilZero(key), copy);
      });
}

template <typename V>
bool BasicJsonNodeRef<V>::addMemberCopy(std::string_view path, std::string_view key,
                                        const Ref& other) const {
  return addMemberCopyW(fromGbk(path), fromGbk(key), other);
}

// Differs from `addMemberCopyW` only in the true passed to `placeCopy`: with an empty `other` the
// path still gets built, and the call then returns false without touching the member `key`.
template <typename V>
bool BasicJsonNodeRef<V>::putMemberCopyW(std::u16string_view path, std::u16string_view key,
                                         const Ref& other) const {
  return placeCopy(
      node_, other.node_, true, [&] { return make(path); },
      [&](JsonNode* target, JsonNode* copy) {
        return addMemberNode(target, untilZero(key), copy);
      });
}

template <typename V>
bool BasicJsonNodeRef<V>::putMemberCopy(std::string_view path, std::string_view key,
                                        const Ref& other) const {
  return putMemberCopyW(fromGbk(path), fromGbk(key), other);
}

template <typename V>
bool BasicJsonNodeRef<V>::appendElementCopyW(std::u16string_view path, const Ref& other) const {
  // Passes false, so an empty `other` leaves the tree exactly as it was, unlike `setElementCopyW`.
  return placeCopy(
      node_, other.node_, false, [&] { return make(path); }, appendElementNode);
}

template <typename V>
bool BasicJsonNodeRef<V>::appendElementCopy(std::string_view path, const Ref& other) const {
  return appendElementCopyW(fromGbk(path), other);
}

// Behaves as the "put" kind although its name does not show it: with an empty `other` the path is
// built, no element is set and the result is false.
template <typename V>
bool BasicJsonNodeRef<V>::setElementCopyW(std::u16string_view path, int32_t index,
                                          const Ref& other) const {
  return placeCopy(
      node_, other.node_, true, [&] { return make(path); },
      [&](JsonNode* target, JsonNode* copy) { return setElementNode(target, index, copy); });
}

template <typename V>
bool BasicJsonNodeRef<V>::setElementCopy(std::string_view path, int32_t index,
                                         const Ref& other) const {
  return setElementCopyW(fromGbk(path), index, other);
}

template <typename V>
bool BasicJsonNodeRef<V>::assignCopyW(std::u16string_view path, const Ref& other) const {
  return placeCopy(
      node_, other.node_, false, [&] { return make(path); },
      [](JsonNode* target, JsonNode* copy) {
        // The target keeps its node and takes the copy's content, so the source may even be a
        // descendant of the target: assigning the node at "a.b" to "a" works because the copy was
        // taken before the old content of "a" goes away.
        adoptNodeContent(target, copy);
        return true;
      });
}

template <typename V>
bool BasicJsonNodeRef<V>::assignCopy(std::string_view path, const Ref& other) const {
  return assignCopyW(fromGbk(path), other);
}

// --- Members and elements ---

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getMemberW(std::u16string_view path,
                                                    std::u16string_view key) const {
  return Ref(findMember(find(path), untilZero(key)));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getMember(std::string_view path,
                                                   std::string_view key) const {
  return getMemberW(fromGbk(path), fromGbk(key));
}

template <typename V>
std::u16string BasicJsonNodeRef<V>::getKeyW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  // Returns an own string, not a view, so the key stays usable after the node has been removed or
  // replaced.
  return node == nullptr ? std::u16string() : std::u16string(jsonTextView(node->key));
}

template <typename V>
std::string BasicJsonNodeRef<V>::getKey(std::string_view path) const {
  return toGbk(getKeyW(fromGbk(path)));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getElementW(std::u16string_view path,
                                                     int32_t index) const {
  return Ref(childAt(find(path), index));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::getElement(std::string_view path, int32_t index) const {
  return getElementW(fromGbk(path), index);
}

template <typename V>
bool BasicJsonNodeRef<V>::existsW(std::u16string_view path) const {
  if (node_ == nullptr) {
    return false;
  }
  // The path is parsed once and used for both tests. Without the step count an empty path would
  // name the handle's own node and give true for any non-empty handle.
  const JsonPath steps(untilZero(path));
  return steps.stepCount() > 0 && findNode(node_, steps) != nullptr;
}

template <typename V>
bool BasicJsonNodeRef<V>::exists(std::string_view path) const {
  return existsW(fromGbk(path));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::nodeAtW(std::u16string_view path) const {
  return Ref(make(path));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::nodeAt(std::string_view path) const {
  return nodeAtW(fromGbk(path));
}

// --- Setters ---

template <typename V>
bool BasicJsonNodeRef<V>::setObjectW(std::u16string_view path, int32_t bucketCount) const {
  // `makeObject` works on the built node itself, so this setter needs no detached value and does
  // not pass through `setContent`.
  return makeObject(make(path), bucketCount);
}

template <typename V>
bool BasicJsonNodeRef<V>::setObject(std::string_view path, int32_t bucketCount) const {
  return setObjectW(fromGbk(path), bucketCount);
}

template <typename V>
bool BasicJsonNodeRef<V>::setArrayW(std::u16string_view path, int32_t capacity) const {
  return makeArray(make(path), capacity);
}

template <typename V>
bool BasicJsonNodeRef<V>::setArray(std::string_view path, int32_t capacity) const {
  return setArrayW(fromGbk(path), capacity);
}

template <typename V>
bool BasicJsonNodeRef<V>::setStringW(std::u16string_view path, std::u16string_view text) const {
  return setContent(make(path), [&] { return newStringNode(text); });
}

template <typename V>
bool BasicJsonNodeRef<V>::setString(std::string_view path, std::string_view text) const {
  return setStringW(fromGbk(path), fromGbk(text));
}

template <typename V>
bool BasicJsonNodeRef<V>::setNullW(std::u16string_view path) const {
  // Null has no content to adopt, and `setContent` treats a missing value as failure, so the node
  // is cleared directly. The result only tells whether the path could be built.
  JsonNode* target = make(path);
  clearNode(target);
  return target != nullptr;
}

template <typename V>
bool BasicJsonNodeRef<V>::setNull(std::string_view path) const {
  return setNullW(fromGbk(path));
}

template <typename V>
bool BasicJsonNodeRef<V>::setBoolW(std::u16string_view path, bool flag) const {
  return setContent(make(path), [&] { return newBoolNode(flag); });
}

template <typename V>
bool BasicJsonNodeRef<V>::setBool(std::string_view path, bool flag) const {
  return setBoolW(fromGbk(path), flag);
}

template <typename V>
bool BasicJsonNodeRef<V>::setDoubleW(std::u16string_view path, double value) const {
  return setContent(make(path), [&] { return newDoubleNode(value); });
}

template <typename V>
bool BasicJsonNodeRef<V>::setDouble(std::string_view path, double value) const {
  return setDoubleW(fromGbk(path), value);
}

template <typename V>
bool BasicJsonNodeRef<V>::setInt64W(std::u16string_view path, int64_t value) const {
  return setContent(make(path), [&] { return newIntegerNode(value); });
}

template <typename V>
bool BasicJsonNodeRef<V>::setInt64(std::string_view path, int64_t value) const {
  return setInt64W(fromGbk(path), value);
}

template <typename V>
bool BasicJsonNodeRef<V>::setIntW(std::u16string_view path, int32_t value) const {
  // The value is widened to 64 bits and stored as the same integer node that `setInt64W` makes;
  // the tree does not remember that it came from 32 bits.
  return setInt64W(path, value);
}

template <typename V>
bool BasicJsonNodeRef<V>::setInt(std::string_view path, int32_t value) const {
  return setInt64W(fromGbk(path), value);
}

template <typename V>
bool BasicJsonNodeRef<V>::setJsonW(std::u16string_view path, std::u16string_view text,
                                   uint32_t options) const {
  // The text is parsed straight into the tree, so the node's old content is lost even when parsing
  // fails. Use `mergeJsonW` where a bad text must leave the existing content alone.
  JsonNode* target = make(path);
  if (target == nullptr) {
    return false;
  }
  return parseJsonText(target, text, options, nullptr, V::kHost) == JsonParseResult::kOk;
}

template <typename V>
bool BasicJsonNodeRef<V>::setJson(std::string_view path, std::string_view text,
                                  uint32_t options) const {
  return setJsonW(fromGbk(path), fromGbk(text), options);
}

// --- Value readers ---

template <typename V>
std::u16string BasicJsonNodeRef<V>::getNumberTextW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  return isNumberLike(node) ? widenedNumberText(node) : std::u16string();
}

template <typename V>
std::string BasicJsonNodeRef<V>::getNumberText(std::string_view path) const {
  const JsonNode* node = find(fromGbk(path));
  // Number text is plain ASCII and therefore already valid GBK, so it is copied as it is instead
  // of passing through UTF-16 and back.
  return isNumberLike(node) ? std::string(jsonTextView(node->numberText)) : std::string();
}

template <typename V>
std::u16string BasicJsonNodeRef<V>::getTextW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  // Numbers and booleans keep their text in `numberText`, strings in `value.text`; the type has to
  // be known before either is read. Null, objects and arrays fall through to "".
  if (isNumberLike(node)) {
    return widenedNumberText(node);
  }
  if (nodeType(node) == JsonType::kString) {
    return std::u16string(jsonTextView(node->value.text));
  }
  return {};
}

template <typename V>
std::string BasicJsonNodeRef<V>::getText(std::string_view path) const {
  return toGbk(getTextW(fromGbk(path)));
}

template <typename V>
bool BasicJsonNodeRef<V>::getBoolW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  switch (nodeType(node)) {
    case JsonType::kDouble:
      // The comparison is strict and uses the magnitude: 0.001 and -0.001 are true, 0.00000005 is
      // false, and so is NaN, since any comparison with it fails. Strings take the default branch,
      // so the string "true" reads as false.
      return std::fabs(node->value.number) > 1e-7;
    case JsonType::kInteger:
    case JsonType::kBool:
      return node->value.integer != 0;
    default:
      return false;
  }
}

template <typename V>
bool BasicJsonNodeRef<V>::getBool(std::string_view path) const {
  return getBoolW(fromGbk(path));
}

template <typename V>
double BasicJsonNodeRef<V>::getDoubleW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  switch (nodeType(node)) {
    case JsonType::kDouble:
      return node->value.number;
    case JsonType::kInteger:
    case JsonType::kBool:
      // A double holds integers exactly only up to 2^53, so larger values are rounded:
      // 9007199254740993 comes back as 9007199254740992. Use `getInt64W` where every digit
      // matters.
      return static_cast<double>(node->value.integer);
    case JsonType::kString:
      return readDouble(jsonTextView(node->value.text), true);
    default:
      return 0.0;
  }
}

template <typename V>
double BasicJsonNodeRef<V>::getDouble(std::string_view path) const {
  return getDoubleW(fromGbk(path));
}

template <typename V>
int64_t BasicJsonNodeRef<V>::getInt64W(std::u16string_view path) const {
  const JsonNode* node = find(path);
  switch (nodeType(node)) {
    case JsonType::kDouble:
      // Goes through a helper because a plain cast of a double outside the int64_t range is
      // undefined in C++. A value of -2.9 gives -2, and 1e300 gives the largest int64_t.
      return doubleToInt64(node->value.number);
    case JsonType::kInteger:
    case JsonType::kBool:
      return node->value.integer;
    case JsonType::kString:
      return readInteger64(jsonTextView(node->value.text));
    default:
      return 0;
  }
}

template <typename V>
int64_t BasicJsonNodeRef<V>::getInt64(std::string_view path) const {
  return getInt64W(fromGbk(path));
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getIntW(std::u16string_view path) const {
  const JsonNode* node = find(path);
  // Strings are handled apart because they saturate at 32 bits, while numbers wrap. The string
  // "4294967297" gives 2147483647, but the integer 4294967297 falls through to the line below and
  // gives 1.
  if (nodeType(node) == JsonType::kString) {
    return readInteger32(jsonTextView(node->value.text));
  }
  // The low 32 bits of the 64-bit value.
  return static_cast<int32_t>(static_cast<uint32_t>(getInt64W(path)));
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getInt(std::string_view path) const {
  return getIntW(fromGbk(path));
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getKeysW(std::u16string_view path,
                                      std::vector<std::u16string>& keys) const {
  std::vector<std::u16string> found;
  if (!memberKeys(find(path), found)) {
    return 0;
  }
  // Replaced only after the keys were collected. The return value alone is ambiguous: an object
  // with an empty member table gives 0 and empties `keys`, while a node that is no such object
  // gives 0 and leaves the old content.
  keys = std::move(found);
  return static_cast<int32_t>(keys.size());
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getKeys(std::string_view path, std::vector<std::string>& keys) const {
  std::vector<std::u16string> found;
  if (!memberKeys(find(fromGbk(path)), found)) {
    return 0;
  }
  // The conversion finishes before the assignment, so if memory runs out during it the caller's
  // `keys` is still intact.
  keys = keysToGbk(found);
  return static_cast<int32_t>(keys.size());
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getChildrenW(std::u16string_view path,
                                          std::vector<Ref>& children) const {
  const JsonNode* node = find(path);
  const int32_t count = childCount(node);
  // An empty container is treated like a missing node: `children` keeps its old content. This
  // differs from `getKeysW`, which empties its output for an empty object, so callers should go by
  // the returned count.
  if (count == 0) {
    return 0;
  }
  std::vector<Ref> found;
  found.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // These handles own nothing; each one stays usable only as long as its child remains in the
    // tree. Sorting moves children without freeing them, removal does free them.
    found.emplace_back(childAt(node, i));
  }
  children = std::move(found);
  return count;
}

template <typename V>
int32_t BasicJsonNodeRef<V>::getChildren(std::string_view path, std::vector<Ref>& children) const {
  return getChildrenW(fromGbk(path), children);
}

// --- Whole containers ---

template <typename V>
bool BasicJsonNodeRef<V>::sortByKeyW(std::u16string_view path, bool descending,
                                     bool caseInsensitive) const {
  return sortMembersByKey(find(path), descending, caseInsensitive);
}

template <typename V>
bool BasicJsonNodeRef<V>::sortByKey(std::string_view path, bool descending,
                                    bool caseInsensitive) const {
  return sortByKeyW(fromGbk(path), descending, caseInsensitive);
}

template <typename V>
void BasicJsonNodeRef<V>::sortWithW(std::u16string_view path, JsonCompareRoutine routine,
                                    int32_t value) const {
  sortChildrenWith(find(path), routine, value);
}

template <typename V>
void BasicJsonNodeRef<V>::sortWith(std::string_view path, JsonCompareRoutine routine,
                                   int32_t value) const {
  sortWithW(fromGbk(path), routine, value);
}

template <typename V>
bool BasicJsonNodeRef<V>::mergeJsonW(std::u16string_view path, std::u16string_view text,
                                     uint32_t options, bool addMissing) const {
  // The path is built before the text is looked at, so a text that does not parse still leaves the
  // built path behind.
  JsonNode* target = make(path);
  if (target == nullptr) {
    return false;
  }
  JsonNode* source = newNullNode();
  if (source == nullptr) {
    return false;
  }
  // Parsing goes into a separate node first, so a bad text cannot damage the target's content;
  // only the scratch node has to be freed. Merging starts once the whole text has been accepted.
  if (parseJsonText(source, untilZero(text), options, nullptr, V::kHost) != JsonParseResult::kOk) {
    freeNode(source);
    return false;
  }
  return mergeNodes(target, source, addMissing);
}

template <typename V>
bool BasicJsonNodeRef<V>::mergeJson(std::string_view path, std::string_view text, uint32_t options,
                                    bool addMissing) const {
  return mergeJsonW(fromGbk(path), fromGbk(text), options, addMissing);
}

template <typename V>
bool BasicJsonNodeRef<V>::copyMembersFrom(std::string_view path, const Ref& other) const {
  JsonNode* target = make(fromGbk(path));
  // The target is built whether or not `other` holds a node, so a false result does not mean that
  // the tree is unchanged.
  return target != nullptr && copyMembers(target, other.getNode());
}

template <typename V>
bool BasicJsonNodeRef<V>::appendElementsFrom(std::string_view path, const Ref& other) const {
  JsonNode* target = make(fromGbk(path));
  return target != nullptr && appendElements(target, other.getNode());
}

template <typename V>
bool BasicJsonNodeRef<V>::swapWith(std::string_view path, const Ref& other) const {
  // Uses `find`, not `make`: a path that names nothing is not built just to be swapped. Contents
  // change places while the nodes stay, so both handles keep pointing at their own nodes and see
  // the other's content.
  return swapNodeContents(find(fromGbk(path)), other.getNode(), V::kHost);
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::findFirst(std::string_view path, JsonVisitRoutine routine,
                                                   int32_t value) const requires(!V::kHost) {
  return Ref(findFirstNode(find(fromGbk(path)), routine, value));
}

template <typename V>
BasicJsonNodeRef<V> BasicJsonNodeRef<V>::findEqual(std::string_view path,
                                                   std::string_view valueText) const
    requires(!V::kHost) {
  JsonNode* start = find(fromGbk(path));
  // Checked before the pattern is created, so a missing start node costs neither an allocation nor
  // a parse.
  if (start == nullptr) {
    return Ref();
  }
  // The pattern gets a document tree of its own, apart from the one searched, so parsing the value
  // cannot disturb the caller's document.
  JsonNode* pattern = createDocumentRoot(false);
  if (pattern == nullptr) {
    return Ref();
  }
  JsonNode* found = nullptr;
  if (parseJsonText(pattern, fromGbk(valueText), 0, nullptr, false) == JsonParseResult::kOk) {
    found = findEqualNode(start, pattern);
  }
  // Runs on both outcomes of the parse, since the pattern exists either way. `found` survives it
  // because the search returns a node from the tree under `start`, not from the pattern.
  freeDocumentTree(pattern);
  return Ref(found);
}

// The member definitions live in this source file and the header declares these instantiations
// extern, so another variant needs its own line here or its users will not link. Members whose
// `requires` clause is not met are left out, which is why the host variant gets no `findFirst` or
// `findEqual`.
template class BasicJsonNodeRef<MainJsonVariant>;
template class BasicJsonNodeRef<HostJsonVariant>;

}  // namespace vantor::json
