/*
 * Builds the missing zeros first, then appends the text behind them.
 */
#include "services/text_pad.h"

namespace vantor::services {

std::string padLeftZeros(std::string_view text, int64_t width) {
  // Signed, so a longer text gives a negative count: 5 bytes at width 3 give -2.
  const int64_t missing = width - static_cast<int64_t>(text.size());
  std::string result = missing > 0 ? std::string(static_cast<size_t>(missing), '0') : std::string();
  result.append(text);
  return result;
}

}  // namespace vantor::services
