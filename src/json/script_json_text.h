// GBK <-> UTF-16 for ScriptJson's texts, with a shortcut for pure ASCII.
//
// Paths, JSON texts and values cross this boundary on every operation, and
// most of them are ASCII, which reads the same in both encodings; anything
// else goes through the platform codec. Thread-safe: no state.
#ifndef VANTOR_JSON_SCRIPT_JSON_TEXT_H_
#define VANTOR_JSON_SCRIPT_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace vantor::json {

// Returns the GBK `text` as UTF-16.
std::u16string scriptTextFromGbk(std::string_view text);

// Returns the UTF-16 `text` as GBK ('?' for what GBK cannot hold).
std::string scriptTextToGbk(std::u16string_view text);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_TEXT_H_
