// GBK through the system's code page 936 conversion.
#include "platform/gbk_codec.h"

#include <windows.h>

#include <climits>

namespace vantor::platform {

std::u16string gbkToUtf16(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(936, 0, text.data(), length, nullptr, 0);
  if (units <= 0) {
    return {};
  }
  std::u16string out(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(936, 0, text.data(), length, reinterpret_cast<wchar_t*>(out.data()), units);
  return out;
}

std::string utf16ToGbk(std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX / 2) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int bytes = WideCharToMultiByte(936, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, wide, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace vantor::platform
