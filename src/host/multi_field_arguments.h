// The arguments of the multi-field message calls, in request order.
//
// Bee calls 38, 47 and 55 and cz calls 5 and 13 take a text, an optional text,
// an optional integer, twenty-one optional texts and two more texts; this lays
// them out as the call engine reads them.
//
// Thread-safe: a value; it refers to the caller's texts and must not outlive them.
#ifndef VANTOR_HOST_MULTI_FIELD_ARGUMENTS_H_
#define VANTOR_HOST_MULTI_FIELD_ARGUMENTS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/host_call_engine.h"
#include "host/host_call_table.h"

namespace vantor::host {

std::vector<HostCallArgument> multiFieldArguments(std::string_view text1, std::string_view text2,
                                                  std::optional<int32_t> number,
                                                  const MultiFieldTexts& texts,
                                                  std::string_view text24, std::string_view text25);

}  // namespace vantor::host

#endif  // VANTOR_HOST_MULTI_FIELD_ARGUMENTS_H_
