// Random integers and random digit texts.
//
// Draws come from a generator per thread, seeded once from the system's
// entropy source and the clock, so that threads never share state and two
// threads started together still draw differently. Not for secrets.
//
// Thread-safe.
#ifndef VANTOR_SERVICES_RANDOM_NUMBERS_H_
#define VANTOR_SERVICES_RANDOM_NUMBERS_H_

#include <cstdint>
#include <string>

namespace vantor::services {

// Returns an integer drawn uniformly from the closed range between `low` and
// `high`; the bounds may come in either order. A `high` of 0 means 2147483647.
int32_t randomInRange(int32_t low, int32_t high = 0);

// Returns `count` random decimal digits: `mode` 0 any digit, 1 odd digits, any
// other value even digits. A count of 0 or less gives the empty text.
std::string randomDigits(int64_t count, int mode = 0);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_RANDOM_NUMBERS_H_
