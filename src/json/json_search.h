// Searching a subtree, and exchanging the contents of two nodes.
//
// findFirstNode walks with an explicit stack, so any nesting is searched.
// findEqualNode recurses: it gives null when the pattern match would follow
// more than kMaxEqualSearchDepth levels, or take more than
// kMaxEqualSearchSteps comparisons (its pair counting is quadratic per level
// and nests, so a hostile pattern could otherwise hang the caller). Within
// those bounds its results are exactly those of the unbounded match.
// Never throws; a tree is used by one thread at a time, and a routine must not
// change the tree it is given.
#ifndef VANTOR_JSON_JSON_SEARCH_H_
#define VANTOR_JSON_JSON_SEARCH_H_

#include <cstdint>

#include "json/json_types.h"

namespace vantor::json {

inline constexpr int32_t kMaxEqualSearchDepth = 512;
inline constexpr int64_t kMaxEqualSearchSteps = 4'000'000;

// A caller's visit routine: non-zero for the node sought. `value` is
// handed through.
using JsonVisitRoutine = int32_t (*)(int32_t value, JsonNode* node);

// The first node of a pre-order walk from `start` (the node itself, then
// each child with its whole subtree, in member or element order) for which
// `routine` gives non-zero; null when there is none or no routine.
JsonNode* findFirstNode(JsonNode* start, JsonVisitRoutine routine, int32_t value) noexcept;

// The loose match of `pattern` in `start`'s subtree: equal scalars (doubles
// within 1e-7, strings by compareJsonText), containers whose child pairs that
// match (object members only under keys equal ignoring case) number at least
// the pattern's children, else the first child holding a match.
JsonNode* findEqualNode(JsonNode* start, const JsonNode* pattern) noexcept;

// Exchanges the values, types and number texts of `a` and `b`, and their keys
// when both are members of objects; each keeps its parent and its place
// there (a root, an array element or a detached node keeps its key). Both parents' key indexes and
// the moved children's parent links are brought up to date. False when either is missing, one lies
// inside the other, an object would end up with two members of one key, or (`hostVariant`) exactly
// one of them is a document root. A node exchanged with itself stays as it was (true).
bool swapNodeContents(JsonNode* a, JsonNode* b, bool hostVariant) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_SEARCH_H_
