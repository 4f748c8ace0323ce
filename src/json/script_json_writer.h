// Texts of ScriptJson's values: JSON.stringify and toString, as JavaScript
// writes them.
//
// writeScriptJson is compact JSON.stringify: members in order, members that
// hold nothing left out, holes and non-finite numbers written as null, and
// strings escaped as the language does (", \, the short escapes, \u00XX for
// other control characters, \uDXXX for a lone surrogate). appendScriptText is
// String(value): numbers as Number.prototype.toString, arrays joined by "," with
// null and nothing as empty pieces, objects as "[object Object]". Thread-safe:
// no state.
#ifndef VANTOR_JSON_SCRIPT_JSON_WRITER_H_
#define VANTOR_JSON_SCRIPT_JSON_WRITER_H_

#include <string>

#include "json/script_json_value.h"

namespace vantor::json {

// Appends the JSON text of `value` to `out`. Returns false, appending nothing,
// when `value` is undefined (JSON.stringify gives no text for it).
bool writeScriptJson(const ScriptValue& value, std::u16string& out);

// writeScriptJson with the text appended as GBK: the same bytes as converting
// the UTF-16 text, without holding it.
bool writeScriptJsonGbk(const ScriptValue& value, std::string& out);

// Appends String(value) to `out`. Null and undefined append nothing, as they
// do inside an array's join (at the top, toString of them is an evaluation
// failure, which gives the same empty text).
void appendScriptText(const ScriptValue& value, std::u16string& out);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_WRITER_H_
