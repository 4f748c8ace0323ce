#include "platform/secure_random.h"

#include <limits>

namespace vantor::platform {

std::optional<uint32_t> secureRandomInRange(uint32_t low, uint32_t high) noexcept {
  const uint64_t span = static_cast<uint64_t>(high) - low + 1;
  // Draws at or above the largest multiple of the span would favour the low
  // values; they are drawn again.
  const uint64_t draws = uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
  const uint64_t limit = draws - draws % span;
  for (;;) {
    uint32_t draw = 0;
    if (!fillSecureRandom(&draw, sizeof draw)) {
      return std::nullopt;
    }
    if (draw < limit) {
      return static_cast<uint32_t>(low + draw % span);
    }
  }
}

}  // namespace vantor::platform
