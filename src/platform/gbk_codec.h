// The GBK half of the codec, one per backend (glibc's iconv tables natively,
// the system's code page 936 on Windows). Only codec.cpp calls these.
#ifndef VANTOR_PLATFORM_GBK_CODEC_H_
#define VANTOR_PLATFORM_GBK_CODEC_H_

#include <string>
#include <string_view>

namespace vantor::platform {

std::u16string gbkToUtf16(std::string_view text);
std::string utf16ToGbk(std::u16string_view text);
// Appends the GBK form of `text` to `out`.
void appendGbk(std::string& out, std::u16string_view text);
// Writes the GBK form of `text` at `out`, which has room for two bytes per
// unit, and returns the end of what was written.
char* putGbk(char* out, std::u16string_view text) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_GBK_CODEC_H_
