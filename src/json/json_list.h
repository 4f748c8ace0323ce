// Operations of JsonList, the growable pointer array of the JSON tree.
//
// A full list grows to 2 * capacity + 1 slots (8 -> 17 -> 35 ...). Growth that
// would pass the largest count an int32_t holds, or the address space, fails
// instead of wrapping; a failed growth leaves the list unchanged. Freed slots
// are cleared, so slots from `count` on are always null. Never throws.
#ifndef VANTOR_JSON_JSON_LIST_H_
#define VANTOR_JSON_JSON_LIST_H_

#include <cstddef>
#include <cstdint>

#include "json/json_types.h"

namespace vantor::json {

inline constexpr int32_t kDefaultListCapacity = 8;

// Returns an empty list of `capacity` slots (8 when 0 or less), or null.
JsonList* listCreate(int32_t capacity = kDefaultListCapacity) noexcept;

// Releases the list and its item array (not what the items point at).
void listFree(JsonList* list) noexcept;

// A list kept inside a larger record (an object's member order lies in its
// table's block): the bytes it takes there with room for `capacity` items
// (0 when too many), making an empty one in such zero-filled bytes, and
// releasing the item array it grew into, which listFree does for a list of
// its own.
size_t listBlockBytes(int32_t capacity) noexcept;
JsonList* listPlaceIn(void* bytes, int32_t capacity) noexcept;
void listReleasePlaced(JsonList* list) noexcept;

// Appends `item`; returns its index, -1 on failure.
int32_t listAppend(JsonList* list, void* item) noexcept;

// Inserts `item` at `position` (0 to count); returns the position, -1 on failure.
int32_t listInsertAt(JsonList* list, int32_t position, void* item) noexcept;

// Removes the item at `index`, moving later items down.
bool listRemoveAt(JsonList* list, int32_t index) noexcept;

// Removes the first slot that holds `item`.
bool listRemoveItem(JsonList* list, const void* item) noexcept;

// Stores `replacement` in the first slot that holds `item`.
bool listReplaceItem(JsonList* list, const void* item, void* replacement) noexcept;

// Returns the item at `index`, null outside 0 to count - 1 and for no list.
void* listGet(const JsonList* list, int32_t index) noexcept;

// For a list that is done growing (a parsed container, once closed): gives
// back the unused end of an item array that grew onto the process heap, where
// doubling leaves up to half of it empty. Smaller arrays stay as they are.
void listTrim(JsonList* list) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_LIST_H_
