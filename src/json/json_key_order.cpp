/*
 * Cuts both texts at their first zero unit, so what follows it cannot affect the order.
 */
#include "json/json_key_order.h"

#include "json/json_text.h"
#include "platform/text_order.h"

namespace vantor::json {

int compareJsonText(std::u16string_view a, std::u16string_view b, bool caseInsensitive) noexcept {
  return platform::compareTextOrder(untilZero(a), untilZero(b), caseInsensitive);
}

}  // namespace vantor::json
