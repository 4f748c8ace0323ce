#include "json/script_json_text.h"

#include <algorithm>

#include "platform/codec.h"

namespace vantor::json {

std::u16string scriptTextFromGbk(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    return platform::codePageToUtf16(text, platform::CodePage::kGbk);
  }
  return std::u16string(text.begin(), text.end());
}

std::string scriptTextToGbk(std::u16string_view text) {
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
  if (!ascii) {
    return platform::utf16ToCodePage(text, platform::CodePage::kGbk);
  }
  std::string narrow(text.size(), '\0');
  std::transform(text.begin(), text.end(), narrow.begin(),
                 [](char16_t unit) { return static_cast<char>(unit); });
  return narrow;
}

}  // namespace vantor::json
