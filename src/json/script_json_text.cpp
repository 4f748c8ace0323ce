#include "json/script_json_text.h"

#include "platform/codec.h"

namespace vantor::json {

// The codec copies ASCII runs directly, so this needs no shortcut of its own.
std::u16string scriptTextFromGbk(std::string_view text) {
  return platform::codePageToUtf16(text, platform::CodePage::kGbk);
}

// Most texts read out are short and ASCII; those are copied into a text of
// their own size without the codec's room for two bytes a unit.
std::string scriptTextToGbk(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80) {
      return platform::utf16ToCodePage(text, platform::CodePage::kGbk);
    }
    out[i] = static_cast<char>(text[i]);
  }
  return out;
}

}  // namespace vantor::json
