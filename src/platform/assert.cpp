/*
 * Prints the failed check, then flushes before abort, which need not write out buffered output.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace vantor::platform {

void assertionFailed(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vantor::platform
