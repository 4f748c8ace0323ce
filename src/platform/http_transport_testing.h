// Test hooks of the HTTP transport (http_transport.h), kept apart from it so
// that production code cannot reach them by accident.
//
// Thread-safety: set before the requests that should see the setting; a
// request already under way keeps what it started with.
#ifndef VANTOR_PLATFORM_HTTP_TRANSPORT_TESTING_H_
#define VANTOR_PLATFORM_HTTP_TRANSPORT_TESTING_H_

#include <string>

namespace vantor::platform {

// Trusts the certificate authority in the PEM file `path` (in addition to
// nothing: the system's authorities are then not used), so that tests can
// reach a loopback TLS server with its own test certificate. Certificate and
// host checks stay on. An empty path restores the system's authorities.
// Returns false where the client cannot take an authority file (the Windows
// build, whose trust is the system store).
bool setHttpTestCertificateAuthority(const std::string& path);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_TRANSPORT_TESTING_H_
