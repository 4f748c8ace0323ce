// Conversions between the plugin's byte texts and UTF-16.
//
// Inside the plugin every text is GBK (code page 936); the relay link and the
// share note carry UTF-8 (code page 65001); the JSON model holds UTF-16. These
// conversions never fail a whole text because of one bad unit: a byte sequence
// that the code page does not define becomes U+FFFD (UTF-8) or '?' (GBK), a
// UTF-16 unit that GBK cannot hold becomes '?' (a character outside the BMP
// gives two), and a lone surrogate becomes U+FFFD in UTF-8 and '?' in GBK. Both directions convert
// every unit given, zeros included; callers that want C-string semantics cut at the first zero.
//
// ASCII runs are copied without the tables (they read the same in every code
// page here), and results are written in place, so mostly-ASCII texts convert
// at memory speed.
//
// Thread-safe: no state but immutable tables built once.
#ifndef VANTOR_PLATFORM_CODEC_H_
#define VANTOR_PLATFORM_CODEC_H_

#include <string>
#include <string_view>

namespace vantor::platform {

enum class CodePage : unsigned {
  kGbk = 936,
  kUtf8 = 65001,
};

// Returns `text`, read in `codePage`, as UTF-16.
std::u16string codePageToUtf16(std::string_view text, CodePage codePage = CodePage::kGbk);

// Returns the UTF-16 `text` written in `codePage`.
std::string utf16ToCodePage(std::u16string_view text, CodePage codePage = CodePage::kGbk);

// Appends the UTF-16 `text` written in `codePage` to `out`; the same bytes as
// utf16ToCodePage, without a text of its own.
void appendUtf16AsCodePage(std::string& out, std::u16string_view text,
                           CodePage codePage = CodePage::kGbk);

// Writes the UTF-16 `text` in GBK at `out`, which has room for two bytes per
// unit (no unit takes more), and returns the end of what was written: the same
// bytes as utf16ToCodePage, for writers that manage their own buffer.
char* putUtf16AsGbk(char* out, std::u16string_view text) noexcept;

// Shorthands for the two conversions the plugin makes most.
inline std::string gbkToUtf8(std::string_view gbk) {
  return utf16ToCodePage(codePageToUtf16(gbk), CodePage::kUtf8);
}
inline std::string utf8ToGbk(std::string_view utf8) {
  return utf16ToCodePage(codePageToUtf16(utf8, CodePage::kUtf8));
}

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_CODEC_H_
