/*
 * Starts the TLS front as a child process and makes its certificate authority trusted for the life
 * of an object. The constructor listens on a control port, passes that port and the backend's to
 * the child, then waits for it to connect and send one line with its port and certificate. A
 * failure on the way leaves the port at 0 and the certificate empty, which the trust object then
 * reports as not installed. The control socket stays open as long as the front is wanted.
 */
#include "support/tls_front.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <chrono>
#include <fstream>
#include <istream>
#include <random>

#include "support/build_path.h"
#include "support/child_process.h"

#if defined(_WIN32)
#include <wincrypt.h>
#include <windows.h>
#endif

namespace vantor::testing {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Applies separately to the wait for the connection and to the wait for the ready line, so a start
// may take up to twice this.
constexpr auto kStartTime = std::chrono::seconds(20);

// Packs three bytes into 24 bits and emits four 6-bit digits, with '=' for digits that have no
// input byte. The single byte 0x4D becomes 0x4D0000, whose top digits are 19 and 16, giving
// "TQ==".
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
    // other bits.
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      value |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
  }
  return out;
}

// Expects lower-case digits and does not check them; a last odd digit is ignored. "3a" gives 3 *
// 16 + 10 = 58.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return bytes;
}

}  // namespace

std::filesystem::path tlsFrontProgram() {
  return fromBuildPath(VANTOR_TLS_FRONT);
}

// The front's control connection: it ends the program when it closes.
struct TlsFront::Control {
  // Declared first because the acceptor and socket are built on it and must be destroyed before
  // it.
  net::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)};
  tcp::socket socket{io};
};

TlsFront::TlsFront(std::uint16_t backendPort) : control_(std::make_unique<Control>()) {
  const std::uint16_t controlPort = control_->acceptor.local_endpoint().port();
  // The acceptor has been listening since control_ was built, so the child may connect before
  // async_accept is called.
  program_ = std::make_unique<ChildProcess>(
      tlsFrontProgram(),
      std::vector<std::string>{std::to_string(controlPort), std::to_string(backendPort)},
      std::filesystem::temp_directory_path());
  if (!program_->started())
    return;
  bool accepted = false;
  control_->acceptor.async_accept(control_->socket,
                                  [&](boost::system::error_code error) { accepted = !error; });
  control_->io.run_for(kStartTime);
  if (!accepted)
    return;
  // The first run_for ends with the context stopped for lack of work; without a restart the second
  // would return at once and read nothing.
  control_->io.restart();
  net::streambuf buffer;
  std::string line;
  net::async_read_until(control_->socket, buffer, '\n',
                        [&](boost::system::error_code error, std::size_t) {
                          if (error)
                            return;
                          std::istream stream(&buffer);
                          std::getline(stream, line);
                        });
  control_->io.run_for(kStartTime);
  // "ready <port> <hex DER>"
  const size_t first = line.find(' ');
  // For "ready 4433 30ab" the spaces are at 5 and 10, so the port is the 4 characters from 6 and
  // the hex starts at 11. With no space at all, first + 1 wraps to 0 and this search fails too, so
  // an empty line is turned away below.
  const size_t second = line.find(' ', first + 1);
  if (line.rfind("ready ", 0) != 0 || second == std::string::npos)
    return;
  authorityDer_ = fromHex(line.substr(second + 1));
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(first + 1, second - first - 1)));
}

// Closes the control connection before the members go: program_ is destroyed ahead of control_, so
// otherwise the child's object would be destroyed with the connection still open.
TlsFront::~TlsFront() {
  boost::system::error_code ignored;
  control_->socket.close(ignored);
}

std::string TlsFront::hostAndPort() const {
  return "localhost:" + std::to_string(port_);
}

// Breaks the base64 text into lines of 64 characters, the PEM line length; the last one may be
// shorter.
std::string TlsFront::authorityPem() const {
  const std::string body = base64(authorityDer_);
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < body.size(); i += 64)
    pem += body.substr(i, 64) + "\n";
  return pem + "-----END CERTIFICATE-----\n";
}

#if defined(_WIN32)

namespace {

HCERTSTORE openUserRootStore() {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
}

}  // namespace

TrustedAuthority::TrustedAuthority(const TlsFront& front) : der_(front.authorityDer()) {
  HCERTSTORE store = openUserRootStore();
  if (store == nullptr)
    return;
  // No context is kept: one would hold the store open, and a registry store
  // writes its additions only when it is really closed.
  installed_ = !der_.empty() &&
               CertAddEncodedCertificateToStore(
                   store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der_.data()),
                   static_cast<DWORD>(der_.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
  CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
  CertCloseStore(store, 0);
}

TrustedAuthority::~TrustedAuthority() {
  if (!installed_)
    return;
  // Rebuilds a context from the saved DER bytes so that the store can be searched for exactly this
  // certificate and others stay untouched.
  PCCERT_CONTEXT mine =
      CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der_.data()),
                                   static_cast<DWORD>(der_.size()));
  HCERTSTORE store = openUserRootStore();
  if (mine != nullptr && store != nullptr) {
    // CertDeleteCertificateFromStore frees the context it is given, even on failure, so stored
    // needs no release of its own.
    if (PCCERT_CONTEXT stored = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                           CERT_FIND_EXISTING, mine, nullptr))
      CertDeleteCertificateFromStore(stored);
    CertControlStore(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
  }
  if (store != nullptr)
    CertCloseStore(store, 0);
  if (mine != nullptr)
    CertFreeCertificateContext(mine);
}

std::vector<std::pair<std::string, std::string>> TrustedAuthority::hostEnvironment() const {
  return {};
}

#else

// Writes the PEM text into a new folder with a random name. A front that never became ready has no
// DER bytes, so installed_ stays false although a file is written.
TrustedAuthority::TrustedAuthority(const TlsFront& front) {
  std::error_code error;
  folder_ = std::filesystem::temp_directory_path(error) /
            ("vantor-e2e-ca-" + std::to_string(std::random_device{}()));
  if (!std::filesystem::create_directory(folder_, error))
    return;
  pemFile_ = folder_ / "authority.pem";
  std::ofstream file(pemFile_, std::ios::binary);
  file << front.authorityPem();
  installed_ = static_cast<bool>(file) && !front.authorityDer().empty();
}

TrustedAuthority::~TrustedAuthority() {
  std::error_code error;
  if (!folder_.empty())
    std::filesystem::remove_all(folder_, error);
}

std::vector<std::pair<std::string, std::string>> TrustedAuthority::hostEnvironment() const {
  return {{"SSL_CERT_FILE", pemFile_.string()}};
}

#endif

}  // namespace vantor::testing
