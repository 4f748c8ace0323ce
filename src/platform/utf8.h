// UTF-8 <-> UTF-16, written once for both builds so that invalid input is
// replaced the same way everywhere (U+FFFD per bad sequence, as the Windows
// conversion does).
#ifndef VANTOR_PLATFORM_UTF8_H_
#define VANTOR_PLATFORM_UTF8_H_

#include <string>
#include <string_view>

namespace vantor::platform {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of `text` to `out`.
void appendUtf8(std::string& out, std::u16string_view text);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_UTF8_H_
