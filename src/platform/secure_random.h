// Random bytes from the operating system's cryptographic source (getrandom
// natively, BCryptGenRandom on Windows), for values that must not be guessed
// from the time they were made, such as the relay key.
//
// Thread-safe; never throws.
#ifndef VANTOR_PLATFORM_SECURE_RANDOM_H_
#define VANTOR_PLATFORM_SECURE_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantor::platform {

// Fills `count` bytes at `bytes`. Returns false when the source fails; the
// bytes are then not to be used.
bool fillSecureRandom(void* bytes, size_t count) noexcept;

// Returns an integer drawn uniformly from `low` to `high` inclusive, or
// nothing when the source fails. REQUIRES: low <= high.
std::optional<uint32_t> secureRandomInRange(uint32_t low, uint32_t high) noexcept;

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_SECURE_RANDOM_H_
