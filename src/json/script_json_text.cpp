#include "json/script_json_text.h"

#include "platform/codec.h"

namespace vantor::json {

// The codec copies ASCII runs directly, so these need no shortcut of their own.
std::u16string scriptTextFromGbk(std::string_view text) {
  return platform::codePageToUtf16(text, platform::CodePage::kGbk);
}

std::string scriptTextToGbk(std::u16string_view text) {
  return platform::utf16ToCodePage(text, platform::CodePage::kGbk);
}

}  // namespace vantor::json
