/*
 * Makes a certificate authority and a server certificate by running a shell script of openssl
 * commands, once per process, and gives every later caller the same file paths. A failure is kept
 * as well: when the first attempt yields nothing, later calls yield nothing without trying again.
 */
#include "support/http_test_server_certificates.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace vantor::testing {
namespace {

std::optional<TestCertificates> makeCertificates() {
#ifdef _WIN32
  return std::nullopt;
#else
  namespace fs = std::filesystem;
  std::random_device random;
  fs::path folder = fs::temp_directory_path() / ("vantor-http-ca-" + std::to_string(random()));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return std::nullopt;
  }
  std::string dir = folder.string();
  // The steps are joined with &&, so the first one that fails ends the script and gives a nonzero
  // status. The subjectAltName entry is needed because clients match an IP address against it, not
  // reliably against the common name.
  std::string script =
      "cd '" + dir + "' && " +
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
      "-subj '/CN=Vantor Test Authority' >/dev/null 2>&1 && "
      "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
      "-subj '/CN=127.0.0.1' >/dev/null 2>&1 && "
      "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
      "-out server.pem -days 2 -extfile server.ext >/dev/null 2>&1";
  if (std::system(script.c_str()) != 0) {
    return std::nullopt;
  }
  TestCertificates certificates;
  certificates.authority = (folder / "ca.pem").string();
  certificates.server.certificateChain = (folder / "server.pem").string();
  certificates.server.privateKey = (folder / "server.key").string();
  return certificates;
#endif
}

}  // namespace

std::optional<TestCertificates> testCertificates() {
  static const std::optional<TestCertificates> certificates = makeCertificates();
  return certificates;
}

}  // namespace vantor::testing
