// A loopback HTTP server for tests: listens on 127.0.0.1 at an ephemeral port,
// answers each request from a table of canned responses (by request target)
// and records every request it saw, header names in the case and order they
// arrived. Natively it can speak TLS with a test certificate.
//
// One thread serves all connections (keep-alive included); the server stops
// and joins it on destruction. Thread-safe: the methods may be called from the
// test's thread while the server runs.
#ifndef VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_H_
#define VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vantor::testing {

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string target;
  HttpHeaderList headers;
  std::string body;
  std::string head;  // the request line and header lines, as the bytes arrived

  // Returns the value of the first header named `name` (letter case ignored),
  // or empty.
  std::string header(std::string_view name) const;
  // Returns how many headers are named `name` (letter case ignored).
  int headerCount(std::string_view name) const;
};

struct CannedResponse {
  int status = 200;
  HttpHeaderList headers;
  std::string body;
  int delayMs = 0;       // before the response is written
  bool chunked = false;  // chunked transfer coding instead of a Content-Length
  // When above 0: the head goes out at once, then the body one byte at a
  // time, this many milliseconds apart (a trickling or stalling server).
  int trickleMs = 0;
  // Chunked only: trailer lines sent after the last chunk.
  HttpHeaderList trailers;
  // When not empty: answer 407 (Basic challenge) unless the request carries
  // exactly this Proxy-Authorization value.
  std::string requiredProxyAuthorization;
  // When not empty: answer 401 (Basic challenge) unless the request carries
  // exactly this Authorization value.
  std::string requiredAuthorization;
};

// PEM files of a server certificate for 127.0.0.1 and its key.
struct TlsServerFiles {
  std::string certificateChain;
  std::string privateKey;
};

class HttpTestServer {
 public:
  // Plain HTTP.
  HttpTestServer();
  // TLS with the given certificate (native build only).
  explicit HttpTestServer(const TlsServerFiles& tls);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  // Returns "http://127.0.0.1:<port>" (or https) followed by `target`.
  std::string url(std::string_view target) const;

  // Answers requests whose target (or, failing that, whose target without its
  // query) is `target` with `response`. Unknown targets get 200 "ok".
  void respond(const std::string& target, CannedResponse response);

  std::vector<RecordedRequest> requests() const;
  // Returns the last request seen; an empty one when none was.
  RecordedRequest lastRequest() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  bool secure_ = false;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_H_
