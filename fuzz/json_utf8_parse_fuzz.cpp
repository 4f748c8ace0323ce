// Parses the input as UTF-8 directly and as the UTF-16 text the converter
// makes of it, with both document variants, and checks that the result, the
// error position and the written tree agree.
//
// Input: the first byte holds the parse options (bits 0 and 1); the rest is
// the UTF-8 text, any bytes at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json_document.h"
#include "json/json_text.h"
#include "platform/codec.h"

namespace {

template <typename Document>
void compare(std::string_view text, uint32_t options) {
  Document direct;
  vantor::json::JsonParseResult directResult{};
  int32_t directPosition = -1;
  direct.parseUtf8(text, options, &directResult, &directPosition);
  Document converted;
  vantor::json::JsonParseResult convertedResult{};
  int32_t convertedPosition = -1;
  converted.parseW(vantor::platform::codePageToUtf16(vantor::json::untilZero(text),
                                                     vantor::platform::CodePage::kUtf8),
                   options, &convertedResult, &convertedPosition);
  if (directResult != convertedResult || directPosition != convertedPosition ||
      direct.toJsonW(u"", false, false) != converted.toJsonW(u"", false, false)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const uint32_t options = data[0] & 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  compare<vantor::json::JsonDocument>(text, options);
  compare<vantor::json::HostJsonDocument>(text, options);
  return 0;
}
