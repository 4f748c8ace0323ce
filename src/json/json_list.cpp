/*
 * Holds an ordered array of pointers that starts inside the list's own block and moves to a
 * separate block when it outgrows it. Additions go through ensureRoom, which may replace the
 * array, so a saved `items` pointer is stale after one. The list does not own what its items point
 * to. A list can also be placed in a larger block, as the key table does, and is then released
 * with listReleasePlaced.
 */
#include "json/json_list.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "json/json_arena.h"
#include "platform/heap.h"

namespace vantor::json {
namespace {

void** allocateItems(int32_t capacity) noexcept {
  if (static_cast<size_t>(capacity) > SIZE_MAX / sizeof(void*)) {
    return nullptr;
  }
  return static_cast<void**>(jsonAllocate(static_cast<size_t>(capacity) * sizeof(void*)));
}

// The first item array lies in the list's own block, right after it.
void** inlineItemsOf(JsonList* list) noexcept {
  return reinterpret_cast<void**>(list + 1);
}

void releaseItems(JsonList* list) noexcept {
  // The inline array goes with the list's block; only a grown one is a block that can be freed.
  if (list->items != inlineItemsOf(list)) {
    jsonFree(list->items);
  }
}

// Makes room for one more item.
bool ensureRoom(JsonList* list) noexcept {
  if (list->count < list->capacity && list->items != nullptr) {
    return true;
  }
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  if (list->capacity >= kMax) {
    return false;
  }
  // The added 1 lets a capacity of 0 grow; 4 becomes 9. Near the limit the capacity goes to the
  // maximum instead of overflowing.
  const int32_t grown = list->capacity > (kMax - 1) / 2 ? kMax : list->capacity * 2 + 1;
  void** items = allocateItems(grown);
  if (items == nullptr) {
    return false;
  }
  if (list->count > 0) {
    std::memcpy(static_cast<void*>(items), list->items,
                static_cast<size_t>(list->count) * sizeof(void*));
  }
  // The old array is released only after its items are copied, and a failed allocation above
  // leaves the list untouched.
  releaseItems(list);
  list->items = items;
  list->capacity = grown;
  return true;
}

int32_t indexOf(const JsonList* list, const void* item) noexcept {
  // Compares addresses, not contents, and finds the first match.
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->items[i] == item) {
      return i;
    }
  }
  return -1;
}

}  // namespace

size_t listBlockBytes(int32_t capacity) noexcept {
  // A result of 0 means the capacity is refused; a capacity of 0 still gives the size of the list
  // itself. The bound of half of SIZE_MAX lets a caller add another part of the same bound.
  if (capacity < 0 ||
      static_cast<size_t>(capacity) > (SIZE_MAX / 2 - sizeof(JsonList)) / sizeof(void*)) {
    return 0;
  }
  return sizeof(JsonList) + static_cast<size_t>(capacity) * sizeof(void*);
}

JsonList* listPlaceIn(void* bytes, int32_t capacity) noexcept {
  // The bytes must be zero-filled and at least listBlockBytes(capacity) long, since `count` is not
  // set here.
  auto* list = static_cast<JsonList*>(bytes);
  list->items = inlineItemsOf(list);
  list->capacity = capacity;
  return list;
}

void listReleasePlaced(JsonList* list) noexcept {
  if (list != nullptr) {
    releaseItems(list);
  }
}

JsonList* listCreate(int32_t capacity) noexcept {
  if (capacity <= 0) {
    capacity = kDefaultListCapacity;
  }
  // One block for the list and its first items; a grown item array is a
  // block of its own.
  const size_t bytes = listBlockBytes(capacity);
  void* block = bytes == 0 ? nullptr : jsonAllocate(bytes);
  return block == nullptr ? nullptr : listPlaceIn(block, capacity);
}

void listFree(JsonList* list) noexcept {
  if (list != nullptr) {
    releaseItems(list);
    jsonFree(list);
  }
}

int32_t listAppend(JsonList* list, void* item) noexcept {
  if (list == nullptr || !ensureRoom(list)) {
    return -1;
  }
  list->items[list->count] = item;
  return list->count++;
}

int32_t listInsertAt(JsonList* list, int32_t position, void* item) noexcept {
  // The position is checked before ensureRoom, so a refused insert does not grow the array.
  if (list == nullptr || position < 0 || position > list->count || !ensureRoom(list)) {
    return -1;
  }
  // With 4 items and position 1, three pointers move up one slot. The ranges overlap, hence
  // memmove.
  std::memmove(static_cast<void*>(list->items + position + 1), list->items + position,
               static_cast<size_t>(list->count - position) * sizeof(void*));
  list->items[position] = item;
  ++list->count;
  return position;
}

bool listRemoveAt(JsonList* list, int32_t index) noexcept {
  if (list == nullptr || index < 0 || index >= list->count) {
    return false;
  }
  std::memmove(static_cast<void*>(list->items + index), list->items + index + 1,
               static_cast<size_t>(list->count - index - 1) * sizeof(void*));
  // Clearing the freed last slot keeps no stale pointer behind the count.
  list->items[--list->count] = nullptr;
  return true;
}

bool listRemoveItem(JsonList* list, const void* item) noexcept {
  // An item that is not in the list gives index -1, which listRemoveAt refuses.
  return list != nullptr && listRemoveAt(list, indexOf(list, item));
}

bool listReplaceItem(JsonList* list, const void* item, void* replacement) noexcept {
  const int32_t index = list == nullptr ? -1 : indexOf(list, item);
  if (index < 0) {
    return false;
  }
  list->items[index] = replacement;
  return true;
}

void* listGet(const JsonList* list, int32_t index) noexcept {
  if (list == nullptr || index < 0 || index >= list->count) {
    return nullptr;
  }
  return list->items[index];
}

void listTrim(JsonList* list) noexcept {
  // Below this many unused bytes the heap would keep them anyway.
  constexpr int32_t kWorthTrimming = 64 / static_cast<int32_t>(sizeof(void*));
  // With 8-byte pointers, 8 unused slots are needed: capacity 19 is trimmed at 11 items but not at
  // 12. Inline and arena arrays are left alone because heapShrink works on process-heap blocks.
  if (list == nullptr || list->count == 0 || list->capacity - list->count < kWorthTrimming ||
      list->items == inlineItemsOf(list) || arenaOf(list->items) != nullptr) {
    return;
  }
  void* items = platform::heapShrink(list->items, static_cast<size_t>(list->count) * sizeof(void*));
  // On null the list keeps its array and capacity. After a successful trim no slot is spare, so
  // the next addition grows the array again.
  if (items != nullptr) {
    list->items = static_cast<void**>(items);
    list->capacity = list->count;
  }
}

}  // namespace vantor::json
