// The cz host's request dialect: the separator "%@#cheng#@%" and its 36 calls.
//
// Thread-safe: constants.
#ifndef VANTOR_HOST_CZ_CALL_TABLE_H_
#define VANTOR_HOST_CZ_CALL_TABLE_H_

#include "host/host_call_table.h"

namespace vantor::host {

inline constexpr std::string_view kCzSeparator = "%@#cheng#@%";
inline constexpr int kCzCallCount = 36;

const HostDialect& czDialect();

}  // namespace vantor::host

#endif  // VANTOR_HOST_CZ_CALL_TABLE_H_
