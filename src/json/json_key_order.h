// The text ordering of the JSON model: how sortByKey orders keys and how
// findEqual compares strings and keys.
//
// The Windows build asks the system (lstrcmpW, lstrcmpiW: the user locale's
// word sort). Other builds use an ordering of their own that agrees with it
// for ASCII letters, digits and punctuation and for CJK ideographs: symbols
// before digits before letters, letters alphabetically with lower case
// before upper case only when the texts are otherwise equal, the hyphen and
// the apostrophe weighed only after everything else, and other characters by
// their code. The builds may differ for accented and other non-ASCII
// letters, non-ASCII symbols, combining marks, full-width forms and kana,
// whose places in the locale's table are not modelled here.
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
