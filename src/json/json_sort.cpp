/*
 * Sorts the pointer array of a JsonList in place. Key sorting and sorting with a caller's routine
 * each pack their settings into a small struct on the stack, pass it on as the untyped context,
 * and meet in sortNodePointers, whose sortRange and partition know nothing but a comparison.
 * Bucket links and hashes are not written, so lookup by key does not notice a new member order.
 */
#include "json/json_sort.h"

#include "json/json_key_order.h"
#include "json/json_text.h"

namespace vantor::json {
namespace {

struct KeyOrder {
  bool descending;
  bool caseInsensitive;
};

int compareByKey(JsonNode* a, JsonNode* b, const void* context) {
  const auto* order = static_cast<const KeyOrder*>(context);
  const std::u16string_view left = jsonTextView(a->key);
  const std::u16string_view right = jsonTextView(b->key);
  // Descending order exchanges the operands instead of negating the result, so equal keys still
  // compare as 0.
  return order->descending ? compareJsonText(right, left, order->caseInsensitive)
                           : compareJsonText(left, right, order->caseInsensitive);
}

struct Routine {
  JsonCompareRoutine routine;
  int32_t value;
};

int compareWithRoutine(JsonNode* a, JsonNode* b, const void* context) {
  const auto* routine = static_cast<const Routine*>(context);
  return routine->routine(a, b, routine->value);
}

void swapItems(JsonNode** items, int32_t i, int32_t j) {
  JsonNode* held = items[i];
  items[i] = items[j];
  items[j] = held;
}

// Places the median-of-three pivot of [lo, hi] and returns its final index.
int32_t partition(JsonNode** items, int32_t lo, int32_t hi, JsonNodeCompare compare,
                  const void* context) {
  const int32_t mid = lo + (hi - lo) / 2;
  // The three exchanges leave the largest item at hi and the median at lo: 3, 1, 2 at lo, mid, hi
  // becomes 2, 1, 3, and 2 is the pivot.
  if (compare(items[lo], items[hi], context) > 0) {
    swapItems(items, lo, hi);
  }
  if (compare(items[mid], items[hi], context) > 0) {
    swapItems(items, mid, hi);
  }
  if (compare(items[mid], items[lo], context) > 0) {
    swapItems(items, mid, lo);
  }
  // Holding the pivot makes items[lo] a free slot. The scan from the right must come first: it
  // fills that slot and frees the one at j for the scan from the left.
  JsonNode* const pivot = items[lo];
  int32_t i = lo;
  int32_t j = hi;
  while (i < j) {
    // Testing i < j in both scans keeps the indexes inside [lo, hi] even when a caller's
    // comparison contradicts itself.
    while (i < j && compare(items[j], pivot, context) >= 0) {
      --j;
    }
    if (i < j) {
      items[i++] = items[j];
    }
    while (i < j && compare(items[i], pivot, context) <= 0) {
      ++i;
    }
    if (i < j) {
      items[j--] = items[i];
    }
  }
  items[i] = pivot;
  return i;
}

void sortRange(JsonNode** items, int32_t lo, int32_t hi, JsonNodeCompare compare,
               const void* context) {
  while (lo < hi) {
    const int32_t i = partition(items, lo, hi, compare, context);
    // The two sides are independent, so sorting the smaller one first by
    // recursion and the larger one by looping gives the same order.
    if (i - lo < hi - i) {
      sortRange(items, lo, i - 1, compare, context);
      lo = i + 1;
    } else {
      sortRange(items, i + 1, hi, compare, context);
      hi = i - 1;
    }
  }
}

JsonList* childList(JsonNode* node) {
  if (node == nullptr) {
    return nullptr;
  }
  if (node->type == JsonType::kObject) {
    return node->value.table == nullptr ? nullptr : node->value.table->order;
  }
  return node->type == JsonType::kArray ? node->value.list : nullptr;
}

// A container without its table or list arrives here as null and is left alone.
void sortList(JsonList* list, JsonNodeCompare compare, const void* context) {
  if (list != nullptr && list->items != nullptr) {
    sortNodePointers(reinterpret_cast<JsonNode**>(list->items), list->count, compare, context);
  }
}

}  // namespace

void sortNodePointers(JsonNode** items, int32_t count, JsonNodeCompare compare,
                      const void* context) noexcept {
  if (items != nullptr && count > 1) {
    sortRange(items, 0, count - 1, compare, context);
  }
}

// True does not mean that anything moved: an object with an empty order gives it too.
bool sortMembersByKey(JsonNode* node, bool descending, bool caseInsensitive) noexcept {
  if (node == nullptr || node->type != JsonType::kObject || node->value.table == nullptr ||
      node->value.table->order == nullptr) {
    return false;
  }
  const KeyOrder order{descending, caseInsensitive};
  sortList(node->value.table->order, compareByKey, &order);
  return true;
}

void sortChildrenWith(JsonNode* node, JsonCompareRoutine routine, int32_t value) noexcept {
  if (routine == nullptr) {
    return;
  }
  const Routine context{routine, value};
  sortList(childList(node), compareWithRoutine, &context);
}

}  // namespace vantor::json
