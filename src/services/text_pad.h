// Left-padding texts with zeros.
//
// Thread-safe: a pure function.
#ifndef VANTOR_SERVICES_TEXT_PAD_H_
#define VANTOR_SERVICES_TEXT_PAD_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::services {

// Returns `text` preceded by as many "0" as it is shorter than `width` bytes;
// a text at least that long comes back unchanged ("7", 3 -> "007").
std::string padLeftZeros(std::string_view text, int64_t width);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_PAD_H_
