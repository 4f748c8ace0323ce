// Unix time stamps as decimal texts.
//
// The stamp is the real Unix time (seconds since 1970-01-01 00:00:00 UTC), the
// same on every machine whatever its time zone; the relay server and the voice
// cache file names rely on it.
//
// Thread-safe: reads the system clock only.
#ifndef VANTOR_SERVICES_TIME_STAMP_H_
#define VANTOR_SERVICES_TIME_STAMP_H_

#include <chrono>
#include <string>
#include <thread>

namespace vantor::services {

// Returns the current Unix time in milliseconds as 13 digits, or with
// `tenDigits` in whole seconds as 10 digits.
std::string unixTimeStamp(bool tenDigits = false);

// The same for a given instant, for callers and tests that hold one.
std::string unixTimeStampAt(std::chrono::system_clock::time_point instant, bool tenDigits = false);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TIME_STAMP_H_
