// The user locale's word-sort order of UTF-16 texts, as the JSON model sorts
// keys and compares strings.
//
// The Windows build asks the system (lstrcmpW, lstrcmpiW). The native build
// uses an ordering of its own that agrees with it for ASCII letters, digits
// and punctuation: symbols before digits before letters, letters
// alphabetically with lower case before upper case only when the texts are
// otherwise equal, the hyphen and the apostrophe weighed only after
// everything else, and other characters by their code, after every ASCII
// text. The builds differ for CJK ideographs under a Chinese user locale (the
// users' own), which sorts them by pronunciation, and may differ for
// accented and other non-ASCII letters, non-ASCII symbols, combining marks,
// full-width forms and kana, whose places in the locale's table are not
// modelled here.
//
// Thread-safe: pure functions.
#ifndef VANTOR_PLATFORM_TEXT_ORDER_H_
#define VANTOR_PLATFORM_TEXT_ORDER_H_

#include <string_view>

namespace vantor::platform {

// Less than 0, 0 or greater than 0 as `a` sorts before, with or after `b`.
// REQUIRES: neither text holds a zero unit.
int compareTextOrder(std::u16string_view a, std::u16string_view b, bool caseInsensitive) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_TEXT_ORDER_H_
