// One HTTP exchange without redirects: the piece of the HTTP transport that
// each backend (libcurl, WinHTTP) provides. Only http_transport.cpp calls it.
// REQUIRES: `url` parsed; the request's texts hold no CR or LF.
#ifndef VANTOR_PLATFORM_HTTP_EXCHANGE_H_
#define VANTOR_PLATFORM_HTTP_EXCHANGE_H_

#include "platform/http_transport.h"
#include "platform/http_url.h"

namespace vantor::platform {

HttpTransportResponse exchangeHttpOnce(HttpSession::Native& session,
                                       const HttpTransportRequest& request, const HttpUrl& url);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_EXCHANGE_H_
