/*
 * Draws integers and digit texts from a Mersenne Twister that each thread seeds on its first draw;
 * randomDigits goes through randomInRange, which alone touches the generator.
 */
#include "services/random_numbers.h"

#include <chrono>
#include <random>
#include <thread>

namespace vantor::services {
namespace {

std::mt19937_64& generator() {
  thread_local std::mt19937_64 engine = [] {
    std::random_device entropy;
    const auto ticks =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{entropy(), entropy(), static_cast<uint32_t>(ticks),
                       static_cast<uint32_t>(ticks >> 32)};
    return std::mt19937_64(seed);
  }();
  return engine;
}

}  // namespace

int32_t randomInRange(int32_t low, int32_t high) {
  // This comes before the swap, so (-5, 0) reaches up to 2147483647, while (0, -5) draws from -5
  // to 0.
  if (high == 0)
    high = INT32_MAX;
  if (high < low)
    std::swap(low, high);
  // 64-bit bounds: the full 32-bit range has 2^32 values.
  std::uniform_int_distribution<int64_t> draw(low, high);
  return static_cast<int32_t>(draw(generator()));
}

std::string randomDigits(int64_t count, int mode) {
  std::string digits;
  for (int64_t i = 0; i < count; ++i) {
    if (mode == 0) {
      digits.push_back(static_cast<char>('0' + randomInRange(0, 9)));
    } else {
      const int firstDigit = mode == 1 ? 1 : 0;
      // A draw of 3 gives the digit 5 in odd mode and 4 in even mode.
      digits.push_back(static_cast<char>('0' + firstDigit + 2 * (randomInRange(1, 5) - 1)));
    }
  }
  return digits;
}

}  // namespace vantor::services
