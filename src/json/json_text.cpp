#include "json/json_text.h"

#include <cstring>

#include "platform/heap.h"

namespace vantor::json {

char16_t* copyJsonText(std::u16string_view text) noexcept {
  if (text.size() >= SIZE_MAX / sizeof(char16_t)) {
    return nullptr;
  }
  auto* copy = static_cast<char16_t*>(platform::heapAllocate((text.size() + 1) * sizeof(char16_t)));
  if (copy != nullptr && !text.empty()) {
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  }
  return copy;
}

void freeJsonText(char16_t* text) noexcept {
  platform::heapFree(text);
}

std::u16string_view jsonTextView(const char16_t* text) noexcept {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

std::u16string_view untilZero(std::u16string_view text) noexcept {
  const size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

std::string_view untilZero(std::string_view text) noexcept {
  const size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace vantor::json
