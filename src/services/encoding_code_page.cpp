/*
 * Goes through UTF-16 and answers a failure in either conversion the same way as a bad start: with
 * an empty string.
 */
#include "services/encoding_code_page.h"

#include "platform/charset.h"

namespace vantor::services {

std::string convertCodePage(std::string_view bytes, std::string_view source,
                            std::string_view target, std::optional<int64_t> start) {
  std::optional<std::u16string> text =
      platform::charsetToUtf16(bytes, source.empty() ? "UTF-8" : source);
  if (!text)
    return {};
  if (!text->empty() && text->front() == u'\uFEFF')
    text->erase(0, 1);
  std::optional<std::string> converted =
      platform::utf16ToCharset(*text, target.empty() ? "GBK" : target);
  if (!converted)
    return {};
  if (!start)
    return std::move(*converted);
  // A start equal to the size passes and gives an empty string; a larger one would make substr
  // throw.
  if (*start < 0 || *start > static_cast<int64_t>(converted->size()))
    return {};
  return converted->substr(static_cast<size_t>(*start));
}

}  // namespace vantor::services
