// Number texts that are the same bytes in both builds.
//
// The C library's printf differs between the builds (the Windows runtime writes
// three exponent digits), and texts written here reach files and the relay
// server, so numbers are written with std::to_chars only.
#ifndef VANTOR_PLATFORM_NUMBER_TEXT_H_
#define VANTOR_PLATFORM_NUMBER_TEXT_H_

#include <cstdint>
#include <string>

namespace vantor::platform {

// Returns what printf("%.13g") writes with a two-digit exponent: 0.1 -> "0.1",
// 1e21 -> "1e+21", 1.5e-7 -> "1.5e-07". NaN gives "nan", infinities "inf"/"-inf".
std::string formatDoubleG13(double value);

// Returns the decimal text of `value` ("-12", "0").
std::string formatInteger(int64_t value);
std::string formatUnsigned(uint64_t value);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_NUMBER_TEXT_H_
