// The records of the native JSON tree.
//
// A tree is made of JsonNode records. An object holds its members in a
// JsonKeyTable (hash chains for lookup, a JsonList for member order); an array
// holds its elements in a JsonList. Keys and strings are zero-terminated
// UTF-16 blocks, number texts zero-terminated ASCII ones (json_text.h). Every record and text is a
// zero-filled block from jsonAllocate (json_arena.h: the document's arena or the process heap) and
// is owned as follows: a node owns its string, its number text and its container, and through the
// container every child; a member's key text belongs to its entry in the parent's table (a node
// that replaces a member takes the stored key over). The empty string is either an empty text or no
// text at all; both read as "".
//
// These are plain data: the operations are in json_list.h, json_key_table.h,
// json_node.h and json_path.h. A tree is used by one thread at a time.
#ifndef VANTOR_JSON_JSON_TYPES_H_
#define VANTOR_JSON_JSON_TYPES_H_

#include <cstdint>

namespace vantor::json {

// The kind of a node. kNone is no kind: it is what type readers report when
// there is no node.
enum class JsonType : int8_t {
  kNone = -1,
  kNull = 0,
  kDouble = 1,
  kInteger = 2,
  kBool = 3,
  kString = 4,
  kArray = 5,
  kObject = 6,
};

struct JsonNode;

// A growable array of pointers: an array's elements, an object's member order.
struct JsonList {
  int32_t count;     // items in use
  int32_t capacity;  // length of `items`; slots from `count` on are null
  void** items;
};

// The members of one object.
struct JsonKeyTable {
  JsonNode** buckets;   // chain heads, linked through JsonNode::nextInBucket
  int32_t bucketCount;  // 11 by default
  int32_t memberCount;
  int32_t threshold;  // bucketCount * loadFactor; reaching it grows the table
  float loadFactor;   // 0.75 by default
  JsonList* order;    // the members in member order
};

union JsonValue {
  double number;        // kDouble
  int64_t integer;      // kInteger; kBool holds 0 or 1
  char16_t* text;       // kString; null for the empty string
  JsonList* list;       // kArray; null reads as empty
  JsonKeyTable* table;  // kObject; null reads as empty
};

inline constexpr uint8_t kInlineText = 1;
inline constexpr uint8_t kInlineKey = 2;
// The member key is a shared text of its document's arena (json_arena.h):
// the member holds one reference to it.
inline constexpr uint8_t kSharedKey = 4;

// The small fields share the first word with the key's hash, so that a node
// is five pointers and one word.
struct JsonNode {
  uint32_t keyHash;  // jsonKeyHash(key); 0 without a key
  JsonType type;
  // kInlineText, kInlineKey: which of the string or number text and the
  // member key lie in the node's own block (the parser makes scalar members
  // so, one block each); they are released with the node. kSharedKey: the
  // key is shared (see above).
  uint8_t inlineParts;
  uint8_t rootFlag;        // host documents' roots only: 1
  JsonValue value;         // by `type`; 8-aligned on both builds
  char16_t* key;           // members only; owned by the parent's table
  JsonNode* nextInBucket;  // next member in the parent's bucket chain
  JsonNode* parent;        // null for a root and a detached node
  char* numberText;        // kDouble, kInteger, kBool: the text the writer emits
};

static_assert(sizeof(JsonNode) == 8 + sizeof(JsonValue) + 4 * sizeof(void*));

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_TYPES_H_
