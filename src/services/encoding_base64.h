// Base64 decoding (the standard alphabet of RFC 4648, "=" padding).
//
// Decoding is lenient: ASCII white space and GBK full-width spaces anywhere in
// the text are skipped; a character outside the alphabet (padding included)
// ends the reading of its group of four, whose remaining values count as 0; a
// text whose length is not a multiple of four decodes as if zero values
// followed it. Only the last group is shortened: when its reading ended at its
// k-th character it keeps k - 2 of its three bytes (none for k of 1 or 2), and
// never costs a byte of an earlier group.
//
// Thread-safe. In the Windows build the calling thread's window messages are
// serviced now and then while a long text decodes.
#ifndef VANTOR_SERVICES_ENCODING_BASE64_H_
#define VANTOR_SERVICES_ENCODING_BASE64_H_

#include <string>
#include <string_view>

namespace vantor::services {

// Returns the bytes that `text` encodes; with `trim`, without trailing zero bytes.
std::string base64Decode(std::string_view text, bool trim = false);

// Returns `bytes` without the bytes of value 0 at its end.
std::string trimTrailingZeroBytes(std::string_view bytes);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_ENCODING_BASE64_H_
