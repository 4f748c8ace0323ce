// The HTTP client the plugin's requests travel on: one synchronous request at a
// time on an `HttpSession`, with its headers sent in the order given.
//
// Natively the session is a libcurl easy handle (HTTP/1.1, so header names keep
// the case they are given in); in the Windows build it is a WinHTTP session. In
// both, server certificates and host names are checked on every HTTPS request,
// only http:// and https:// URLs are fetched, and redirects are followed here,
// hop by hop, so that both builds keep the same rules: at most
// `kHttpMaxRedirects` hops, never from https to http (that redirect response is
// the final one), 303 turns every method but HEAD into a GET and 301 and 302
// turn only POST into one (without its body), and the Cookie, Authorization
// and Referer headers and the server credentials go to the first origin only.
//
// Bytes on the wire, the same in both builds: non-ASCII bytes of a URL's path
// and query (and of a redirect's Location) travel percent-encoded as the bytes
// they are, GBK for the plugin's own texts; a URL holding a blank, a tab or
// another control byte, or a host outside ASCII, is refused. Header values go
// out without the blanks around them; a request header holding a non-ASCII
// byte is not sent (WinHTTP would re-encode it), except the Referer, whose
// non-ASCII bytes are percent-encoded like a URL's. A Location whose bytes are
// no GBK text is not followed. The response headers are those of the head,
// with the server's bytes: trailers after a chunked body are not among them.
//
// A request whose set-up fails (a proxy or credential setting the client
// refuses, an unparsable or refused URL, CR or LF in the URL or a header) is
// not sent with other settings: the result is an incomplete response.
//
// Thread-safety: a session is used by one request at a time; different
// sessions may be used on different threads at once.
#ifndef VANTOR_PLATFORM_HTTP_TRANSPORT_H_
#define VANTOR_PLATFORM_HTTP_TRANSPORT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantor::platform {

inline constexpr int kHttpMaxRedirects = 10;

// The client's own time-outs, set explicitly in both builds: no limit on name
// resolution, 60 s to connect, 30 s for each send and each receive. A value
// of `timeoutMs`, which otherwise holds milliseconds.
enum HttpClientTimeouts : int { kHttpClientTimeouts = -1 };

// Whom a request's credentials are for.
enum class HttpCredentialTarget : unsigned char {
  kProxy,
  kServer,
};

struct HttpTransportRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order; a header with an empty value is not sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;   // sent when not empty
  std::string proxy;  // "host:port"; empty = the system's proxy settings
  // With a non-empty user: credentials for the authentication of
  // `credentialTarget`, never a header.
  std::string user;
  std::string password;
  HttpCredentialTarget credentialTarget = HttpCredentialTarget::kProxy;
  // Milliseconds for each phase (resolve, connect, send, receive), or
  // kHttpClientTimeouts. A send or receive times out when no byte has moved
  // for that long.
  int timeoutMs = kHttpClientTimeouts;
  // Milliseconds for the whole request, redirects included; 0 = no limit.
  int deadlineMs = 0;
  bool followRedirects = true;
  // A body larger than this many bytes fails the request; 0 = no limit.
  size_t maxBodyBytes = 0;
  // Once the body holds at least this many bytes the rest is not read and the
  // response counts as complete with what arrived (a server may ignore a
  // Range header); 0 = read the whole body.
  size_t stopAfterBodyBytes = 0;
};

struct HttpTransportResponse {
  bool complete = false;  // a whole response arrived; false: everything below is empty
  int status = 0;
  // The final response's header lines without its status line, each ending CR LF.
  std::string headers;
  std::string body;
};

// One client session; it keeps its connections between the requests made on it.
class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Returns false when the client could not be made; requests then fail.
  bool valid() const;

  struct Native;
  Native* native() const { return native_.get(); }

 private:
  std::unique_ptr<Native> native_;
};

// Makes `request` on `session`, following redirects when asked.
HttpTransportResponse sendHttpRequest(HttpSession& session, const HttpTransportRequest& request);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_TRANSPORT_H_
