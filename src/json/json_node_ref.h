// JsonNodeRef: the handle through which code outside the JSON model reads and
// edits a native JSON tree.
//
// A handle points at one node (or at nothing: an empty handle) and owns
// nothing; copying it gives a second handle on the same node. It becomes
// invalid when its node is freed (removed, replaced, cleared as part of an
// ancestor, or with its document's tree); using it then is the caller's
// fault. Every operation names its node by a JsonPath (json_path.h) relative
// to the handle's node; an empty path names the handle's own node.
//
// Forms: the plain form takes and gives GBK texts (paths, keys, texts), the W
// form UTF-16 texts; toJsonUtf8 takes and gives UTF-8. Texts are read up to
// their first zero. The two forms of a pair never differ otherwise.
//
// Families:
//  - readers (get*, exists, toJson*) find their node and never change the
//    tree; with nothing found they give kNone, an empty handle, 0, 0.0, false
//    or "";
//  - creators (nodeAt, set*, assignCopy, add*, insert*, append*, put*) build
//    the path they name first, turning nodes on the way into objects or
//    arrays as the path needs, and the path stays built even when the
//    operation then fails;
//  - removals (removeMember, removeElement, clear) change nothing when their
//    path names nothing;
//  - the copy family (add/put/set...Copy, assignCopy) places a deep copy of
//    the other handle's node, taken before the target is built, so the
//    source may lie inside the part that is replaced.
//
// Two variants share this code: JsonNodeRef (the plugin core's) and
// HostJsonNodeRef (the host adapters'), whose parses turn an escaped line
// feed into CR LF (see json_parser.h). Handles of one variant only meet
// handles of the same variant.
//
// Not thread-safe: a tree and its handles are used by one thread at a time.
// Nothing is thrown by the model itself; only a text result may throw
// std::bad_alloc when memory runs out.
#ifndef VANTOR_JSON_JSON_NODE_REF_H_
#define VANTOR_JSON_JSON_NODE_REF_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_parser.h"
#include "json/json_search.h"
#include "json/json_sort.h"
#include "json/json_types.h"

namespace vantor::json {

struct MainJsonVariant {
  static constexpr bool kHost = false;
};
struct HostJsonVariant {
  static constexpr bool kHost = true;
};

template <typename Variant>
class BasicJsonNodeRef {
 public:
  using Ref = BasicJsonNodeRef<Variant>;

  BasicJsonNodeRef() = default;
  explicit BasicJsonNodeRef(JsonNode* node) : node_(node) {}
  BasicJsonNodeRef(const BasicJsonNodeRef&) = default;
  BasicJsonNodeRef& operator=(const BasicJsonNodeRef&) = default;
  ~BasicJsonNodeRef() = default;

  bool hasNode() const { return node_ != nullptr; }
  JsonNode* getNode() const { return node_; }
  // Points the handle at `node`; no ownership is taken.
  void setNode(JsonNode* node) { node_ = node; }

  // The JSON text of the node at `path`: compact, or with `pretty` one member
  // per line; strings escaped unless `escape` is false; `initialSize` is the
  // first buffer size in units. "" when the path names nothing or the text
  // cannot be made.
  std::u16string toJsonW(std::u16string_view path = {}, bool pretty = false, bool escape = true,
                         int32_t initialSize = 1024) const;
  std::string toJson(std::string_view path = {}, bool pretty = false, bool escape = true,
                     int32_t initialSize = 1024) const;
  std::string toJsonUtf8(std::string_view utf8Path = {}, bool pretty = false, bool escape = true,
                         int32_t initialSize = 1024) const;

  JsonType getType(std::string_view path = {}) const;
  JsonType getTypeW(std::u16string_view path = {}) const;
  // Empty for a root, a detached node and a missing node.
  Ref getParent(std::string_view path = {}) const;
  Ref getParentW(std::u16string_view path = {}) const;
  // Members of an object, elements of an array, else 0.
  int32_t getCount(std::string_view path = {}) const;
  int32_t getCountW(std::u16string_view path = {}) const;

  // True when the object at `path` had the member and it was freed.
  bool removeMemberW(std::u16string_view path, std::u16string_view key) const;
  bool removeMember(std::string_view path, std::string_view key) const;
  // True when the array at `path` had the element; later elements move down.
  bool removeElement(std::string_view path, int32_t index) const;
  bool removeElementW(std::u16string_view path, int32_t index) const;
  // Frees the content of the node at `path` and makes it null.
  void clear(std::string_view path = {}) const;
  void clearW(std::u16string_view path = {}) const;

  // A new detached node of `type` with its default value (0, "0", false, "",
  // empty array or object); null for an empty handle or an unknown type.
  JsonNode* newNode(JsonType type) const;

  // New-node family: a new node of `type` placed at the built path; the
  // handle on it, or an empty handle when it could not be placed. An
  // existing member of the key is replaced in its place and freed.
  Ref addMember(std::string_view path, std::string_view key, JsonType type = JsonType::kNull) const;
  Ref addMemberW(std::u16string_view path, std::u16string_view key,
                 JsonType type = JsonType::kNull) const;
  // Copy family, "add" kind: false when either handle is empty.
  bool addMemberCopy(std::string_view path, std::string_view key, const Ref& other) const;
  bool addMemberCopyW(std::u16string_view path, std::u16string_view key, const Ref& other) const;
  // A new key goes to `position` (0 to the member count; else an empty handle).
  Ref insertMemberW(std::u16string_view path, int32_t position, std::u16string_view key,
                    JsonType type = JsonType::kNull) const;
  Ref insertMember(std::string_view path, int32_t position, std::string_view key,
                   JsonType type = JsonType::kNull) const;
  // Copy family, "put" kind: the path is built even when `other` is empty.
  bool putMemberCopy(std::string_view path, std::string_view key, const Ref& other) const;
  bool putMemberCopyW(std::u16string_view path, std::u16string_view key, const Ref& other) const;
  Ref getMember(std::string_view path, std::string_view key) const;
  Ref getMemberW(std::u16string_view path, std::u16string_view key) const;
  // The node's member key; "" when it has none.
  std::u16string getKeyW(std::u16string_view path = {}) const;
  std::string getKey(std::string_view path = {}) const;

  Ref appendElement(std::string_view path, JsonType type = JsonType::kNull) const;
  Ref appendElementW(std::u16string_view path, JsonType type = JsonType::kNull) const;
  bool appendElementCopy(std::string_view path, const Ref& other) const;
  bool appendElementCopyW(std::u16string_view path, const Ref& other) const;
  // `index` 0 to the element count; else an empty handle.
  Ref insertElement(std::string_view path, int32_t index, JsonType type = JsonType::kNull) const;
  Ref insertElementW(std::u16string_view path, int32_t index,
                     JsonType type = JsonType::kNull) const;
  // An array's element or an object's member at that place of the member order.
  Ref getElement(std::string_view path, int32_t index) const;
  Ref getElementW(std::u16string_view path, int32_t index) const;
  // Replaces the element at `index`, or pads with nulls and appends.
  bool setElementCopy(std::string_view path, int32_t index, const Ref& other) const;
  bool setElementCopyW(std::u16string_view path, int32_t index, const Ref& other) const;

  // True when the path has at least one step and names a node.
  bool existsW(std::u16string_view path) const;
  bool exists(std::string_view path) const;
  // The handle on the node at the built path.
  Ref nodeAt(std::string_view path) const;
  Ref nodeAtW(std::u16string_view path) const;

  // Setters: the node at the built path is cleared (key and place stay) and
  // takes the value; numbers get texts made from their values ("%.13g" for
  // doubles). True when there was a node.
  bool setObject(std::string_view path = {}, int32_t bucketCount = 11) const;
  bool setObjectW(std::u16string_view path = {}, int32_t bucketCount = 11) const;
  bool setArray(std::string_view path = {}, int32_t capacity = 8) const;
  bool setArrayW(std::u16string_view path = {}, int32_t capacity = 8) const;
  bool setString(std::string_view path, std::string_view text) const;
  bool setStringW(std::u16string_view path, std::u16string_view text) const;
  bool setNullW(std::u16string_view path = {}) const;
  bool setNull(std::string_view path = {}) const;
  bool setBoolW(std::u16string_view path, bool flag) const;
  bool setBool(std::string_view path, bool flag) const;
  bool setDoubleW(std::u16string_view path, double value) const;
  bool setDouble(std::string_view path, double value) const;
  bool setInt64W(std::u16string_view path, int64_t value) const;
  bool setInt64(std::string_view path, int64_t value) const;
  bool setIntW(std::u16string_view path, int32_t value) const;
  bool setInt(std::string_view path, int32_t value) const;
  // Parses `text` into the node at the built path; true when it parsed. A
  // failed parse leaves a null node there.
  bool setJson(std::string_view path, std::string_view text,
               uint32_t options = kJsonDecodeUnicode) const;
  bool setJsonW(std::u16string_view path, std::u16string_view text,
                uint32_t options = kJsonDecodeUnicode) const;
  // The node at the built path becomes a copy of the other handle's node.
  bool assignCopy(std::string_view path, const Ref& other) const;
  bool assignCopyW(std::u16string_view path, const Ref& other) const;

  // Value readers. Text: a number's or boolean's text as written, a string's
  // text, else "". Bool: a double above 1e-7 in magnitude, a non-zero
  // integer or true; else false. Double: numbers and booleans as values, a
  // string read as C's atof reads it (full-width digits count). Int64: doubles
  // truncated (saturating), a string's leading decimal integer. Int: the low
  // 32 bits of the Int64 of a number, a string's leading decimal integer
  // (saturating). Anything else: 0.
  std::string getNumberText(std::string_view path = {}) const;
  std::u16string getNumberTextW(std::u16string_view path = {}) const;
  std::string getText(std::string_view path = {}) const;
  std::u16string getTextW(std::u16string_view path = {}) const;
  bool getBoolW(std::u16string_view path = {}) const;
  bool getBool(std::string_view path = {}) const;
  double getDoubleW(std::u16string_view path = {}) const;
  double getDouble(std::string_view path = {}) const;
  int64_t getInt64W(std::u16string_view path = {}) const;
  int64_t getInt64(std::string_view path = {}) const;
  int32_t getIntW(std::u16string_view path = {}) const;
  int32_t getInt(std::string_view path = {}) const;

  // An object's keys in member order into `keys` (replacing its content);
  // returns their number. Any other node leaves `keys` as it was; 0.
  int32_t getKeysW(std::u16string_view path, std::vector<std::u16string>& keys) const;
  int32_t getKeys(std::string_view path, std::vector<std::string>& keys) const;
  // One handle per child into `children` (replacing its content) when the
  // node has children; returns their number. Otherwise `children` stays; 0.
  int32_t getChildrenW(std::u16string_view path, std::vector<Ref>& children) const;
  int32_t getChildren(std::string_view path, std::vector<Ref>& children) const;

  // Whole-container operations. Sorting moves only the member order or the
  // element list. sortByKey: false unless the node is an object with its
  // member table; keys compare as compareJsonText (json_key_order.h).
  bool sortByKey(std::string_view path = {}, bool descending = false,
                 bool caseInsensitive = false) const;
  bool sortByKeyW(std::u16string_view path = {}, bool descending = false,
                  bool caseInsensitive = false) const;
  // Sorts an object's members or an array's elements with `routine`.
  void sortWith(std::string_view path, JsonCompareRoutine routine, int32_t value) const;
  void sortWithW(std::u16string_view path, JsonCompareRoutine routine, int32_t value) const;
  // Parses `text` and merges it into the node at the built path (mergeNodes,
  // json_merge.h). False when the text does not parse or the merge fails.
  bool mergeJson(std::string_view path, std::string_view text,
                 uint32_t options = kJsonDecodeUnicode, bool addMissing = false) const;
  bool mergeJsonW(std::u16string_view path, std::u16string_view text,
                  uint32_t options = kJsonDecodeUnicode, bool addMissing = false) const;
  // Deep copies of the other handle's members (elements) into the node at
  // the built path (copyMembers, appendElements: json_merge.h).
  bool copyMembersFrom(std::string_view path, const Ref& other) const;
  bool appendElementsFrom(std::string_view path, const Ref& other) const;
  // Exchanges the contents of the node at `path` and the other handle's node
  // (swapNodeContents, json_search.h; the host variant also refuses a root
  // with a non-root).
  bool swapWith(std::string_view path, const Ref& other) const;
  // The searches of json_search.h from the node at `path`; an empty handle
  // when nothing is found. Not in the host variant.
  Ref findFirst(std::string_view path, JsonVisitRoutine routine, int32_t value) const
      requires(!Variant::kHost);
  // `valueText` is GBK JSON, parsed without decoding \u escapes.
  Ref findEqual(std::string_view path, std::string_view valueText) const requires(!Variant::kHost);

 protected:
  JsonNode* node_ = nullptr;

 private:
  JsonNode* find(std::u16string_view path) const;
  JsonNode* make(std::u16string_view path) const;
};

extern template class BasicJsonNodeRef<MainJsonVariant>;
extern template class BasicJsonNodeRef<HostJsonVariant>;

using JsonNodeRef = BasicJsonNodeRef<MainJsonVariant>;
using HostJsonNodeRef = BasicJsonNodeRef<HostJsonVariant>;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_NODE_REF_H_
