/*
 * Turns a key's address text into a callable routine by parsing it and then looking the number up
 * in the host context; 0 and then null carry a refusal to the caller.
 */
#include "host/host_call_channel.h"

#include <limits>

#include "host/host_context.h"

namespace vantor::host {
namespace {

// GBK full-width digits are 0xA3 0xB0 ("０") to 0xA3 0xB9 ("９").
constexpr unsigned char kFullWidthLead = 0xA3;
constexpr unsigned char kFullWidthZero = 0xB0;

}  // namespace

uintptr_t parseRoutineAddress(std::string_view apiText) {
  constexpr uintptr_t kMax = std::numeric_limits<uintptr_t>::max();
  uintptr_t value = 0;
  size_t i = 0;
  if (apiText.empty())
    return 0;
  while (i < apiText.size()) {
    // Unsigned, since bytes from 0x80 up are negative where char is signed and would never equal
    // the lead byte.
    const auto byte = static_cast<unsigned char>(apiText[i]);
    unsigned digit;
    if (byte >= '0' && byte <= '9') {
      digit = byte - '0';
      i += 1;
    } else if (byte == kFullWidthLead && i + 1 < apiText.size() &&
               static_cast<unsigned char>(apiText[i + 1]) >= kFullWidthZero &&
               static_cast<unsigned char>(apiText[i + 1]) <= kFullWidthZero + 9) {
      digit = static_cast<unsigned char>(apiText[i + 1]) - kFullWidthZero;
      i += 2;
    } else {
      return 0;
    }
    // Tested before multiplying, because unsigned overflow wraps silently: with a 32-bit maximum
    // of 4294967295, a value of 429496729 accepts a final 5 but refuses 6.
    if (value > (kMax - digit) / 10)
      return 0;
    value = value * 10 + digit;
  }
  return value;
}

platform::HostApiRoutine trustedHostRoutine(std::string_view apiText) {
  const uintptr_t address = parseRoutineAddress(apiText);
  if (address == 0 || !hostContext().isTrustedRoutine(address))
    return nullptr;
  return reinterpret_cast<platform::HostApiRoutine>(address);
}

std::string callHostApi(platform::HostApiRoutine routine, const std::string& request) {
  const char* reply = routine(request.c_str());
  return reply == nullptr ? std::string() : std::string(reply);
}

}  // namespace vantor::host
