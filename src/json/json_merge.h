// Merging one tree into another, and copying every member or element of one
// container into another.
//
// The source is never changed (a merge's source is consumed: it is the
// caller's parsed text). What was placed before a failure stays; nothing is
// rolled back. Merges walk with an explicit stack, so any nesting is merged.
// Never throws; a tree is used by one thread at a time.
#ifndef VANTOR_JSON_JSON_MERGE_H_
#define VANTOR_JSON_JSON_MERGE_H_

#include "json/json_types.h"

namespace vantor::json {

// Merges the detached `source` into `target` and frees it in every case.
// Two objects merge member by member (equal keys merge in turn; other keys
// are added at the end only with `addMissing`); any other pair replaces the
// target in its parent, which a target without key or parent (a root, an
// array element) refuses with false.
bool mergeNodes(JsonNode* target, JsonNode* source, bool addMissing) noexcept;

// Deep copies of `source`'s members go into `target` under their keys (an
// equal key is replaced in its place); a target of another type is first
// made an empty object. False when `source` is no object or a copy or
// insertion fails. Copying an object into itself leaves it as it was.
bool copyMembers(JsonNode* target, const JsonNode* source) noexcept;

// Deep copies of `source`'s elements are appended to `target`, first made an
// empty array when it is none. Copying an array into itself doubles it.
bool appendElements(JsonNode* target, const JsonNode* source) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_MERGE_H_
