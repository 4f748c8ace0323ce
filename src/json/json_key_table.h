// Operations of JsonKeyTable, the member table of a JSON object.
//
// Members are found by jsonKeyHash in bucket chains and kept in insertion
// order in a separate list, so lookups cost constant time on average and the
// member order costs nothing extra. Keys compare case-sensitively. A table
// that reaches its threshold grows to 2 * buckets + 1 buckets; growth that
// would overflow fails and leaves the table as it was. Never throws.
#ifndef VANTOR_JSON_JSON_KEY_TABLE_H_
#define VANTOR_JSON_JSON_KEY_TABLE_H_

#include <cstdint>
#include <string_view>

#include "json/json_types.h"

namespace vantor::json {

inline constexpr int32_t kDefaultBucketCount = 11;
inline constexpr float kDefaultLoadFactor = 0.75f;

// The hash of a key: over the key's UTF-16LE bytes from the last to the first,
// h = h * 31 + byte in wrapping 32-bit arithmetic. "a" -> 97, "ab" -> 94275.
uint32_t jsonKeyHash(std::u16string_view key) noexcept;

// Returns an empty table, or null for a negative bucket count (0 means 11), a
// load factor not above 1e-7, or exhausted memory. The member order starts
// with room for `orderCapacity` members (0 or less: the list default).
JsonKeyTable* keyTableCreate(int32_t bucketCount = kDefaultBucketCount,
                             float loadFactor = kDefaultLoadFactor,
                             int32_t orderCapacity = 0) noexcept;

// Releases the table, its arrays and every member's key text; the member
// nodes themselves are the caller's.
void keyTableFree(JsonKeyTable* table) noexcept;

// Returns the member with `key`, or null.
JsonNode* keyTableFind(const JsonKeyTable* table, std::u16string_view key) noexcept;

// Releases a member's stored key (its own block's, or a text of its own)
// and clears it.
void releaseMemberKey(JsonNode* member) noexcept;

// Moves a key kept in the member's own block into a text of its own, as a
// key needs before it can move to another node. Out of memory leaves none.
void detachInlineKey(JsonNode* member) noexcept;

// Results of keyTableInsert and keyTableInsertAt.
inline constexpr int kKeyAdded = 0;
inline constexpr int kKeyReplaced = 1;
inline constexpr int kKeyInsertFailed = -1;

// Adds `node` under `key` at the end of the member order. A node made with
// its key in its own block (kInlineKey) keeps that key instead of a copy. When a member with
// an equal key exists, `node` takes its place (chain link, stored key, slot in
// the order) and kKeyReplaced is returned; the replaced node is the caller's.
int keyTableInsert(JsonKeyTable* table, std::u16string_view key, JsonNode* node) noexcept;

// As keyTableInsert, but a new key goes to `position` of the member order (0
// to memberCount; any other position fails). A replaced key keeps its place.
int keyTableInsertAt(JsonKeyTable* table, int32_t position, std::u16string_view key,
                     JsonNode* node) noexcept;

// keyTableInsert (`position` < 0) or keyTableInsertAt in one lookup; a
// replaced member is handed back through `replaced`.
int keyTablePlace(JsonKeyTable* table, int32_t position, std::u16string_view key, JsonNode* node,
                  JsonNode** replaced) noexcept;

// Unlinks the member with `key`, releases its key text and returns the node
// (the caller frees it); null when there is no such member.
JsonNode* keyTableRemove(JsonKeyTable* table, std::u16string_view key) noexcept;

// Grows the bucket array to 2 * bucketCount + 1; false leaves the table as it was.
bool keyTableRehash(JsonKeyTable* table) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_KEY_TABLE_H_
