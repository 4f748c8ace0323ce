#include "platform/codec.h"

#include "platform/gbk_codec.h"
#include "platform/utf8.h"

namespace vantor::platform {

// UTF-8 uses the shared converter in both builds so that bad input is
// replaced identically everywhere.
std::u16string codePageToUtf16(std::string_view text, CodePage codePage) {
  return codePage == CodePage::kUtf8 ? utf8ToUtf16(text) : gbkToUtf16(text);
}

std::string utf16ToCodePage(std::u16string_view text, CodePage codePage) {
  return codePage == CodePage::kUtf8 ? utf16ToUtf8(text) : utf16ToGbk(text);
}

void appendUtf16AsCodePage(std::string& out, std::u16string_view text, CodePage codePage) {
  codePage == CodePage::kUtf8 ? appendUtf8(out, text) : appendGbk(out, text);
}

char* putUtf16AsGbk(char* out, std::u16string_view text) noexcept {
  return putGbk(out, text);
}

}  // namespace vantor::platform
