// The text ordering of the JSON model: how sortByKey orders keys and how
// findEqual compares strings and keys.
//
// The order is the user locale's word sort (platform/text_order.h).
//
// Pure functions; safe on any thread.
#ifndef VANTOR_JSON_JSON_KEY_ORDER_H_
#define VANTOR_JSON_JSON_KEY_ORDER_H_

#include <string_view>

namespace vantor::json {

// Less than 0, 0 or greater than 0 as `a` sorts before, with or after `b`.
// Texts are read up to their first zero unit.
int compareJsonText(std::u16string_view a, std::u16string_view b, bool caseInsensitive) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_KEY_ORDER_H_
