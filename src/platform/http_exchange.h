// One HTTP exchange without redirects: the piece of the HTTP transport that
// each backend (libcurl, WinHTTP) provides. Only http_transport.cpp calls it.
// REQUIRES: `url` parsed; the request's texts hold no CR or LF; the header
// values are trimmed. Also the body buffer rules both backends share.
#ifndef VANTOR_PLATFORM_HTTP_EXCHANGE_H_
#define VANTOR_PLATFORM_HTTP_EXCHANGE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/http_transport.h"
#include "platform/http_url.h"

namespace vantor::platform {

HttpTransportResponse exchangeHttpOnce(HttpSession::Native& session,
                                       const HttpTransportRequest& request, const HttpUrl& url);

// Appends received body bytes; false when the body would exceed `maxBytes`
// (0 = no limit). With a limit, the buffer never grows past it, so that a
// body near the limit needs one block of about its size, not twice that.
bool appendBodyBytes(std::string& body, std::string_view bytes, size_t maxBytes);

// For a response header line: when it is a Content-Length within `cap` (not
// 0), reserves that much for the body at once.
void reserveDeclaredBody(std::string& body, std::string_view headerLine, size_t cap);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_EXCHANGE_H_
