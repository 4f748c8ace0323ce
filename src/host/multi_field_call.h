// The multi-field message calls.
//
// Bee calls 38, 47 and 55 and cz calls 5 and 13 take a text, an optional text,
// an optional integer, twenty-one optional texts and two more texts, which in
// the request follow msg_id and event_id; this lays them out as the call engine
// reads them and runs the call.
//
// Thread-safe: as the call engine.
#ifndef VANTOR_HOST_MULTI_FIELD_CALL_H_
#define VANTOR_HOST_MULTI_FIELD_CALL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_call_table.h"

namespace vantor::host {

// Runs multi-field call `number` of `dialect` and returns the reply text.
std::string runMultiFieldCall(const HostDialect& dialect, int number, std::string_view robotKey,
                              std::string_view text1, std::string_view text2,
                              std::optional<int32_t> integer, const MultiFieldTexts& texts,
                              bool activeMessage, std::string_view text24, std::string_view text25);

}  // namespace vantor::host

#endif  // VANTOR_HOST_MULTI_FIELD_CALL_H_
