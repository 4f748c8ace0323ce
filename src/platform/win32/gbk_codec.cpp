// GBK through the system's code page 936 conversion, after an ASCII prefix
// copied directly (ASCII bytes are whole characters in GBK, so the prefix
// always ends on a character boundary).
#include "platform/gbk_codec.h"

#include <windows.h>

#include <climits>

#include "platform/codec_ascii.h"

namespace vantor::platform {

std::u16string gbkToUtf16(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) {
    return {};
  }
  std::u16string out(text.size(), u'\0');
  const size_t prefix = widenAsciiRun(text.data(), text.size(), out.data());
  if (prefix == text.size()) {
    return out;
  }
  const int length = static_cast<int>(text.size() - prefix);
  const char* rest = text.data() + prefix;
  const int units = MultiByteToWideChar(936, 0, rest, length, nullptr, 0);
  if (units <= 0) {
    return {};
  }
  out.resize(prefix + static_cast<size_t>(units));
  MultiByteToWideChar(936, 0, rest, length, reinterpret_cast<wchar_t*>(out.data() + prefix), units);
  return out;
}

std::string utf16ToGbk(std::u16string_view text) {
  std::string out;
  appendGbk(out, text);
  return out;
}

void appendGbk(std::string& out, std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX / 2) {
    return;
  }
  const size_t start = out.size();
  out.resize(start + text.size());
  const size_t prefix = narrowAsciiRun(text.data(), text.size(), out.data() + start);
  if (prefix == text.size()) {
    return;
  }
  const int length = static_cast<int>(text.size() - prefix);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data() + prefix);
  const int bytes = WideCharToMultiByte(936, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    out.resize(start);
    return;
  }
  out.resize(start + prefix + static_cast<size_t>(bytes));
  WideCharToMultiByte(936, 0, wide, length, out.data() + start + prefix, bytes, nullptr, nullptr);
}

char* putGbk(char* out, std::u16string_view text) noexcept {
  if (text.empty() || text.size() > INT_MAX / 2) {
    return out;
  }
  const size_t prefix = narrowAsciiRun(text.data(), text.size(), out);
  if (prefix == text.size()) {
    return out + prefix;
  }
  const int length = static_cast<int>(text.size() - prefix);
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data() + prefix);
  // No unit takes more than two bytes, so the room is known and one call
  // converts the rest.
  const int bytes =
      WideCharToMultiByte(936, 0, wide, length, out + prefix, length * 2, nullptr, nullptr);
  if (bytes <= 0) {
    return out;
  }
  return out + prefix + bytes;
}

}  // namespace vantor::platform
