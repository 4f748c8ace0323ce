// Header texts of the HTTP request module: header lines "Name: value" joined by
// CR LF, and the rewriting of header names to their usual capitalisation.
//
// Thread-safe: pure functions.
#ifndef VANTOR_SERVICES_HTTP_HEADERS_H_
#define VANTOR_SERVICES_HTTP_HEADERS_H_

#include <string>
#include <string_view>

namespace vantor::services {

// Returns `text` with its first byte upper-cased when it is a letter a-z.
std::string capitalizeFirst(std::string_view text);

// Returns the header lines of `headers` that hold a ":", each name's parts
// between "-" passed through capitalizeFirst ("x-requested-with:y" becomes
// "X-Requested-With:y"), joined by CR LF; other lines are dropped.
std::string normalizeHeaderNames(std::string_view headers);

// Returns the trimmed text before the first ":" of `line`; empty without ":".
std::string headerName(std::string_view line);

// Returns the trimmed text after the first ":" of `line`; empty without ":".
std::string headerValue(std::string_view line);

// Returns the RFC 4648 Base64 text of `bytes` (standard alphabet, "=" padding,
// no line breaks).
std::string base64Encode(std::string_view bytes);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_HTTP_HEADERS_H_
