#include "platform/text_order.h"

#include <windows.h>

#include <string>

namespace vantor::platform {

int compareTextOrder(std::u16string_view a, std::u16string_view b, bool caseInsensitive) noexcept {
  // The system wants zero-terminated texts; the views may not be.
  try {
    const std::u16string left(a);
    const std::u16string right(b);
    const auto* l = reinterpret_cast<const wchar_t*>(left.c_str());
    const auto* r = reinterpret_cast<const wchar_t*>(right.c_str());
    return caseInsensitive ? lstrcmpiW(l, r) : lstrcmpW(l, r);
  } catch (...) {
    return 0;
  }
}

}  // namespace vantor::platform
