// Record mapping: between JSON objects and plain memory records whose layout
// a caller declares at run time in a declaration text.
//
// A declaration text (GBK) opens types with ".数据类型 name" and gives them
// members with ".成员 name, type, , \"count\"". Each declared type becomes a
// RecordTypeDescriptor (one block: i32 member count, i32 record size, then per
// member 104 bytes: i32 array count, 50 bytes type name, 50 bytes member
// name, zero-terminated GBK, at most 49 bytes each) in a RecordTypeRegistry.
//
// Record slots, in declaration order without padding: 8 bytes for a scalar
// "长整数型", "双精度小数型" or "日期时间型"; a pointer slot for "文本型"
// (GBK text), "字节集" (byte block: i32 1, i32 length, bytes), a nested
// record and every array (array block: i32 1, i32 n, n packed elements); 4
// bytes for every other member. Pointer slots and pointer elements are 4
// bytes in the 32-bit build, as the layout is for 32-bit callers; in a 64-bit
// build they are pointer-sized (8 bytes), every other width stays.
//
// Texts, byte blocks, array blocks and the records of record arrays that the
// mapping stores come from the process heap (platform/heap.h) and belong to
// the caller's record; those it replaces are freed there, so they must come
// from it or be null. No slot is left pointing at freed memory.
//
// Nested records are followed at most kMaxRecordNesting levels deep: a deeper
// nesting, and so a record that points back into itself, fails with false.
// Never throws. A registry is used by one thread at a time.
#ifndef VANTOR_JSON_JSON_RECORD_MAP_H_
#define VANTOR_JSON_JSON_RECORD_MAP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_types.h"

namespace vantor::json {

inline constexpr int32_t kMaxRecordNesting = 64;
inline constexpr size_t kRecordNameBytes = 50;  // with the terminating zero

struct RecordMember {
  int32_t arrayCount;  // 0: a scalar member
  char typeName[kRecordNameBytes];
  char memberName[kRecordNameBytes];
};
static_assert(sizeof(RecordMember) == 104);

struct RecordTypeDescriptor {
  int32_t memberCount;
  int32_t recordSize;
  RecordMember members[1];  // memberCount of them; the block is memberCount * 104 + 8 bytes
};
static_assert(offsetof(RecordTypeDescriptor, members) == 8);

struct RecordTypeEntry {
  char* name;
  uint32_t hash;
  RecordTypeDescriptor* descriptor;
  RecordTypeEntry* next;
};

struct RecordTypeRegistry {
  RecordTypeEntry** buckets;
  int32_t bucketCount;  // 11 when made; grows to 2n + 1
  int32_t entryCount;
  int32_t threshold;  // bucketCount * loadFactor, cut
  float loadFactor;   // 0.75
};

// Results of parseRecordDeclarations.
inline constexpr int32_t kRecordDeclOk = 0;
inline constexpr int32_t kRecordDeclOutOfMemory = -3;
inline constexpr int32_t kRecordDeclInsertFailed = -1;

// The hash of a type name: over its bytes from the last to the first,
// h = h * 31 + byte, wrapping in 32 bits.
uint32_t recordTypeHash(std::string_view name) noexcept;

// A new empty registry, or null.
RecordTypeRegistry* createRecordRegistry() noexcept;
// Frees the registry with every entry, name and descriptor; nothing for null.
void freeRecordRegistry(RecordTypeRegistry* registry) noexcept;

// Enters every type of `text` into `registry`. A failure stops the walk;
// types entered before it stay. A name declared again replaces the old type.
// Members listed before any type is opened are passed over.
int32_t parseRecordDeclarations(RecordTypeRegistry* registry, std::string_view text) noexcept;

// The descriptor of `typeName` (cut to 49 bytes), or null.
const RecordTypeDescriptor* findRecordType(const RecordTypeRegistry* registry,
                                           std::string_view typeName) noexcept;

// Makes `node` an object holding the record's members. An array member whose
// block pointer is null, and a null "字节集" block, give an empty array and
// an empty string.
bool recordToJson(const RecordTypeRegistry* registry, JsonNode* node, std::string_view typeName,
                  const void* record) noexcept;

// Fills the record `*slot` points to from the object `node`; members the
// object lacks are added to it as null and read as null.
bool jsonToRecord(const RecordTypeRegistry* registry, JsonNode* node, std::string_view typeName,
                  void** slot) noexcept;

// Frees what the record's members point to (not the record itself) and
// clears those slots.
void freeRecordMembers(const RecordTypeRegistry* registry, const RecordTypeDescriptor* descriptor,
                       void* record) noexcept;

// The array forms: `node` becomes an array of one object per non-null
// record address of `*block` (an array block of record pointers); and
// `*block` is made to hold one record per element of the array `node`.
bool recordArrayToJson(const RecordTypeRegistry* registry, JsonNode* node,
                       std::string_view typeName, const void* block) noexcept;
bool jsonToRecordArray(const RecordTypeRegistry* registry, JsonNode* node,
                       std::string_view typeName, void** block) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_RECORD_MAP_H_
