// A test-only certificate authority and a server certificate for 127.0.0.1
// signed by it, made with the openssl command in a fresh temporary folder the
// first time they are asked for (native test runs only). Not thread-safe on
// first use; call it from the test's main thread.
#ifndef VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_CERTIFICATES_H_
#define VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_CERTIFICATES_H_

#include <optional>
#include <string>

#include "support/http_test_server.h"

namespace vantor::testing {

struct TestCertificates {
  std::string authority;  // the authority's certificate (PEM), for the client to trust
  TlsServerFiles server;  // for HttpTestServer
};

// Returns the certificates, or nothing when they could not be made.
std::optional<TestCertificates> testCertificates();

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_HTTP_TEST_SERVER_CERTIFICATES_H_
