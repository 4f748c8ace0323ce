// The four helper routines that ScriptJson's operations are built on: the
// count of an array, the member names of an object, the leaf values of a
// value and the merge of one value into another.
//
// They enumerate as JavaScript's for-in does on data values: an object's
// members in order, an array's elements that are not holes, a string's
// characters, nothing of a number, boolean, null or undefined. Thread-safe:
// no state; values are used by one thread at a time.
#ifndef VANTOR_JSON_SCRIPT_JSON_LIBRARY_H_
#define VANTOR_JSON_SCRIPT_JSON_LIBRARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "json/script_json_value.h"

namespace vantor::json {

// Returns the length of an array, 0 for anything else.
int32_t countElements(const ScriptValue& value);

// Appends the member names of an object to `names`; anything else has none.
void collectMemberNames(const ScriptValue& value, std::vector<std::u16string>& names);

// Appends the texts of the strings, numbers and booleans that `value`
// enumerates to `texts`, descending into objects and arrays when `recursive`.
void collectLeafValues(const ScriptValue& value, bool recursive,
                       std::vector<std::u16string>& texts);

// Merges `source` into `target`: an array target gets the source's elements
// 0 to length - 1 appended; otherwise every member the source enumerates
// replaces a string, number, boolean or missing member of the same name and
// is merged into an object, array or null one. Returns false when the merge
// stopped at a member of null (a TypeError) or would grow an array past
// reason; what was merged before stays.
bool mergeScriptValue(ScriptValue& target, const ScriptValue& source);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_LIBRARY_H_
