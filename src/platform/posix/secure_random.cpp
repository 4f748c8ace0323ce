/*
 * Fills a buffer from getrandom, going on after short reads and signal interruptions until every
 * byte is written or a real error occurs.
 */
#include <errno.h>
#include <sys/random.h>

#include "platform/secure_random.h"

namespace vantor::platform {

bool fillSecureRandom(void* bytes, size_t count) noexcept {
  auto* out = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t got = ::getrandom(out, count, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    out += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace vantor::platform
