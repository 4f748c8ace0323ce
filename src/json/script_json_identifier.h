// Which characters may begin and continue a JavaScript identifier name.
//
// A path's `.name` is any identifier name: its first character is ID_Start,
// "$" or "_", the rest ID_Continue, "$", ZWNJ or ZWJ (so CJK names such as
// 卡片外显 are names). The tables are the Unicode properties as a current
// JavaScript engine has them. Thread-safe: constant tables.
#ifndef VANTOR_JSON_SCRIPT_JSON_IDENTIFIER_H_
#define VANTOR_JSON_SCRIPT_JSON_IDENTIFIER_H_

namespace vantor::json {

bool isIdentifierStart(char32_t codePoint);
bool isIdentifierPart(char32_t codePoint);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_IDENTIFIER_H_
