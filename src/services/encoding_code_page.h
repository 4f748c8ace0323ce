// Converting bytes from one named character set to another.
//
// The bytes are read in the source set into Unicode and written in the target
// set (names as platform/charset.h knows them, ASCII case ignored), so only
// characters that the target cannot hold are lost ('?'). A byte-order mark at
// the start of a UTF-8 or UTF-16 source is no text and is dropped; none is
// written.
//
// Thread-safe.
#ifndef VANTOR_SERVICES_ENCODING_CODE_PAGE_H_
#define VANTOR_SERVICES_ENCODING_CODE_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::services {

// Returns `bytes` from `source` ("UTF-8" when empty) converted to `target`
// ("GBK" when empty). With `start`, the result begins at that 0-based byte of
// the converted bytes. An unknown set, or a start outside the converted bytes,
// gives no bytes.
std::string convertCodePage(std::string_view bytes, std::string_view source = {},
                            std::string_view target = {},
                            std::optional<int64_t> start = std::nullopt);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_ENCODING_CODE_PAGE_H_
