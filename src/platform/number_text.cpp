/*
 * Writes numbers with std::to_chars, which ignores the C locale and adds no terminating null, so
 * each string runs only up to the end pointer the call returns.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace vantor::platform {

std::string formatDoubleG13(double value) {
  if (std::isnan(value)) {
    return std::signbit(value) ? "-nan" : "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 13);
  return std::string(buffer, result.ptr);
}

std::string formatInteger(int64_t value) {
  // The longest int64_t text, -9223372036854775808, has 20 characters, so the call cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string formatUnsigned(uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace vantor::platform
