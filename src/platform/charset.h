// Conversions between byte texts in named character sets and UTF-16.
//
// Names are matched without regard to ASCII case: "UTF-8", "utf8", "GBK" (also
// "GB2312" and "cp936", which Windows reads as the same code page), "Big5",
// "Unicode"/"UTF-16"/"UTF-16LE", "UnicodeFFFE"/"UTF-16BE", "US-ASCII", "ISO-8859-1",
// "Windows-1252", "Windows-1251", "Shift_JIS", "EUC-KR", "KOI8-R". UTF-8 and GBK convert exactly as
// platform/codec.h does, the same in both builds; the others go through the C library's iconv
// natively and through the Windows code pages in the Windows build. A conversion never fails a
// whole text because of one bad unit: undefined bytes read as U+FFFD and characters the target
// cannot hold are written as '?' (one per UTF-16 unit).
//
// Thread-safe.
#ifndef VANTOR_PLATFORM_CHARSET_H_
#define VANTOR_PLATFORM_CHARSET_H_

#include <optional>
#include <string>
#include <string_view>

namespace vantor::platform {

// Returns true when `charset` names a character set these conversions know.
bool isKnownCharset(std::string_view charset);

// Returns `bytes` read in `charset` as UTF-16, or nothing for an unknown name.
std::optional<std::u16string> charsetToUtf16(std::string_view bytes, std::string_view charset);

// Returns `text` written in `charset`, or nothing for an unknown name.
std::optional<std::string> utf16ToCharset(std::u16string_view text, std::string_view charset);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_CHARSET_H_
