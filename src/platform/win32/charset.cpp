// The Windows code pages: MultiByteToWideChar and WideCharToMultiByte, which
// replace what they cannot convert instead of failing.
#include <windows.h>

#include "platform/charset_table.h"

namespace vantor::platform {

// Converts in two passes: a call without an output buffer asks for the length, and a second fills
// a string of that size. The byte count is passed explicitly, so the length includes no
// terminator.
std::u16string backendToUtf16(std::string_view bytes, const CharsetInfo& charset) {
  if (bytes.empty())
    return {};
  const int length = MultiByteToWideChar(charset.codePage, 0, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  // Malformed bytes are replaced under flags 0, so no length means that the call itself failed, as
  // for a code page the system lacks. Three bytes then give three U+FFFD.
  if (length <= 0)
    return std::u16string(bytes.size(), u'\uFFFD');
  std::u16string text(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(charset.codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(text.data()), length);
  return text;
}

std::string backendFromUtf16(std::u16string_view text, const CharsetInfo& charset) {
  if (text.empty())
    return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(charset.codePage, 0, wide, units, nullptr, 0, nullptr, nullptr);
  // The same fallback in this direction: one question mark for each UTF-16 unit.
  if (length <= 0)
    return std::string(text.size(), '?');
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(charset.codePage, 0, wide, units, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace vantor::platform
