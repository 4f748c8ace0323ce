// The Bee host's request dialect: the separator "%@#bee#@%" and its 66 calls.
//
// Thread-safe: constants.
#ifndef VANTOR_HOST_BEE_CALL_TABLE_H_
#define VANTOR_HOST_BEE_CALL_TABLE_H_

#include "host/host_call_table.h"

namespace vantor::host {

inline constexpr std::string_view kBeeSeparator = "%@#bee#@%";
inline constexpr int kBeeCallCount = 66;

const HostDialect& beeDialect();

}  // namespace vantor::host

#endif  // VANTOR_HOST_BEE_CALL_TABLE_H_
