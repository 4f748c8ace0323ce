// Reordering the children of a container node: an object's member order or
// an array's elements. Keys, hash chains and the nodes themselves stay; only
// the pointers of the list move.
//
// The sort is a quicksort with a median of three and a hole partition; it is
// not stable. It recurses only into the smaller side of each partition, so
// its depth stays logarithmic even when every partition is lopsided (a list
// of equal items). Never throws; a tree is used by one thread at a time and
// the comparison must not change the tree it is given.
#ifndef VANTOR_JSON_JSON_SORT_H_
#define VANTOR_JSON_JSON_SORT_H_

#include <cstdint>

#include "json/json_types.h"

namespace vantor::json {

// A caller's comparison: greater than 0 when `first` belongs after `second`,
// 0 when they are equal, less than 0 otherwise. `value` is handed through.
using JsonCompareRoutine = int32_t (*)(JsonNode* first, JsonNode* second, int32_t value);

// Sorts `items[0, count)` with `compare(a, b, context)`.
using JsonNodeCompare = int (*)(JsonNode* a, JsonNode* b, const void* context);
void sortNodePointers(JsonNode** items, int32_t count, JsonNodeCompare compare,
                      const void* context) noexcept;

// Orders an object's members by key (compareJsonText). False unless the
// node is an object with a member table and a member order.
bool sortMembersByKey(JsonNode* node, bool descending, bool caseInsensitive) noexcept;

// Orders an object's members or an array's elements with `routine`; any
// other node, a container without its list, or no routine is left as it is.
void sortChildrenWith(JsonNode* node, JsonCompareRoutine routine, int32_t value) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_SORT_H_
