// One synchronous HTTP request with the plugin's request conventions: a method
// by number, default request headers, header-name normalisation, request
// cookies that the response's Set-Cookie lines are merged into, a proxy with
// its credentials, one time-out for every phase, and redirects on or off.
//
// The plugin core and the host adapters share this one implementation; the
// host adapters' form adds the method PATCH and collects response cookies with
// collectSetCookies. Nothing here reports an error: a request that fails gives
// empty body bytes, empty response headers and status 0, and callers judge
// the result. A text with CR or LF in the URL, a header value or the cookies is
// never sent.
//
// Bytes on the wire are the same in both builds (see http_transport.h): the
// URL's non-ASCII bytes (GBK) travel percent-encoded, so does the default
// Referer's copy of the URL; an extra header or a cookie text holding a
// non-ASCII byte is not sent, since the Windows client would re-encode it;
// response headers, Set-Cookie lines included, keep the server's bytes.
//
// Thread-safe: calls may run on several threads at once; a session passed in
// is used by one call at a time.
#ifndef VANTOR_SERVICES_HTTP_REQUEST_H_
#define VANTOR_SERVICES_HTTP_REQUEST_H_

#include <string>

#include "platform/http_transport.h"

namespace vantor::services {

enum class HttpRequestForm {
  kPluginCore,   // methods 0-7; Set-Cookie lines named exactly "Set-Cookie"
  kHostAdapter,  // methods 0-8; collectSetCookies
};

// Method numbers: 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE,
// 7 CONNECT, 8 PATCH (host adapters' form); any other number is GET.
struct HttpMethodNumber {
  static constexpr int kGet = 0;
  static constexpr int kPost = 1;
  static constexpr int kHead = 2;
  static constexpr int kPut = 3;
  static constexpr int kOptions = 4;
  static constexpr int kDelete = 5;
  static constexpr int kTrace = 6;
  static constexpr int kConnect = 7;
  static constexpr int kPatch = 8;
};

// Credential targets: 1 for the proxy, 0 for the server; any other number
// fails the request's set-up.
struct HttpCredentialNumber {
  static constexpr int kServer = 0;
  static constexpr int kProxy = 1;
};
struct HttpRequestOptions {
  HttpRequestForm form = HttpRequestForm::kPluginCore;
  int method = HttpMethodNumber::kGet;
  std::string bodyText;  // sent when bodyBytes is empty
  // In and out: sent as the Cookie header, then (with mergeCookies) replaced
  // by the merged cookies. Not given: no Cookie header.
  std::string* requestCookies = nullptr;
  std::string* responseCookies = nullptr;  // out
  std::string extraHeaders;                // "Name: value" lines joined by CR LF
  std::string* responseHeaders = nullptr;  // out: the response's header lines
  int* status = nullptr;                   // out: the status code, 0 on failure
  bool noRedirects = false;
  std::string bodyBytes;
  std::string proxy;  // "host:port"; empty: the system's settings
  // Seconds for each phase; -1 keeps the client's own time-outs; 0 and other
  // values below 1 mean 15 s.
  int timeoutSeconds = 0;
  std::string proxyUser;  // credentials are used only with a proxy
  std::string proxyPassword;
  int credentialTarget = HttpCredentialNumber::kProxy;
  // The session to make the request on (its connections stay for the caller's
  // next request); not given: a session of this call's own.
  platform::HttpSession* session = nullptr;
  bool mergeCookies = true;
  bool defaultHeaders = true;
  bool normalizeHeaderNames = true;
};

// Makes the request and returns the response body bytes (empty on failure).
std::string httpRequest(const std::string& url, const HttpRequestOptions& options = {});

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_HTTP_REQUEST_H_
