// The character sets behind platform/charset.h, for its two backends only.
//
// Thread-safe: an immutable table.
#ifndef VANTOR_PLATFORM_CHARSET_TABLE_H_
#define VANTOR_PLATFORM_CHARSET_TABLE_H_

#include <string>
#include <string_view>

namespace vantor::platform {

struct CharsetInfo {
  unsigned codePage;           // the Windows code page
  std::string_view iconvName;  // the C library's name for it
};

// Returns the character set named `name` (ASCII case ignored), or null.
const CharsetInfo* findCharset(std::string_view name);

// The backend's conversions for the sets that codec.h does not cover.
std::u16string backendToUtf16(std::string_view bytes, const CharsetInfo& charset);
std::string backendFromUtf16(std::u16string_view text, const CharsetInfo& charset);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_CHARSET_TABLE_H_
