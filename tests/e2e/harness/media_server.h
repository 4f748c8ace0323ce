// MediaServer: the media host of the end-to-end tests, a plain HTTP server on
// 127.0.0.1 (tests/support's HttpTestServer) that serves given bytes at given
// paths, for relay requests that name videos, voices and pictures by URL.
// Paths it was not given answer 200 "ok" (HttpTestServer's fallback).
//
// Thread-safe: every method may be called from any thread.
#ifndef VANTOR_TESTS_E2E_HARNESS_MEDIA_SERVER_H_
#define VANTOR_TESTS_E2E_HARNESS_MEDIA_SERVER_H_

#include <string>
#include <string_view>
#include <vector>

#include "support/http_test_server.h"

namespace vantor::e2e {

class MediaServer {
 public:
  // Serves `bytes` at `path` (query included when given) with `contentType`;
  // `delayMs` holds the answer back.
  void serve(const std::string& path, std::string bytes,
             std::string contentType = "application/octet-stream", int delayMs = 0);
  // Answers `path` with `status` and no body.
  void fail(const std::string& path, int status);
  // "http://127.0.0.1:<port>" + `path`.
  std::string url(std::string_view path) const { return server_.url(path); }
  std::vector<testing::RecordedRequest> requests() const { return server_.requests(); }

 private:
  testing::HttpTestServer server_;
};

}  // namespace vantor::e2e

#endif  // VANTOR_TESTS_E2E_HARNESS_MEDIA_SERVER_H_
