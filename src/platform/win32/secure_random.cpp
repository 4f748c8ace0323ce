/*
 * Fills a buffer from the system's preferred random generator, in pieces because one call takes a
 * ULONG length. On false the buffer may be partly filled; a count of zero succeeds.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <limits>

#include "platform/secure_random.h"

namespace vantor::platform {

bool fillSecureRandom(void* bytes, size_t count) noexcept {
  auto* out = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ULONG chunk = static_cast<ULONG>(
        count < std::numeric_limits<ULONG>::max() ? count : std::numeric_limits<ULONG>::max());
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    out += chunk;
    count -= chunk;
  }
  return true;
}

}  // namespace vantor::platform
