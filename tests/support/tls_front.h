// TlsFront: https:// and wss:// for the loopback test servers. It starts
// tools/tls_front, which makes a fresh test certificate authority and a
// certificate for "localhost", accepts TLS on 127.0.0.1 and carries each
// connection's bytes to a plain server of the test on 127.0.0.1. Clients name
// the server "localhost" (Wine's certificate checks match DNS names only).
//
// TrustedAuthority makes this process and the host processes it starts trust
// that authority with certificate checks on: in the Windows build by adding
// it to the CurrentUser "Root" store of the Wine prefix (taken out again when
// the object goes), natively by a PEM file that the host's HTTP transport
// reads through SSL_CERT_FILE (hostEnvironment()).
//
// Thread-safe after construction: the accessors only read.
#ifndef VANTOR_TESTS_SUPPORT_TLS_FRONT_H_
#define VANTOR_TESTS_SUPPORT_TLS_FRONT_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantor::testing {

class ChildProcess;

// The TLS front program (tools/tls_front); in the Windows build, Wine's path
// of it (drive Z: is the Linux root).
std::filesystem::path tlsFrontProgram();

class TlsFront {
 public:
  // Starts a front for the plain server at 127.0.0.1:`backendPort`.
  explicit TlsFront(std::uint16_t backendPort);
  // Ends the front program; open connections end with it.
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  bool ready() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // "localhost:<port>".
  std::string hostAndPort() const;
  // The authority's certificate, DER bytes and PEM text.
  const std::string& authorityDer() const { return authorityDer_; }
  std::string authorityPem() const;

 private:
  struct Control;
  std::unique_ptr<Control> control_;
  std::unique_ptr<ChildProcess> program_;
  std::uint16_t port_ = 0;
  std::string authorityDer_;
};

class TrustedAuthority {
 public:
  explicit TrustedAuthority(const TlsFront& front);
  ~TrustedAuthority();
  TrustedAuthority(const TrustedAuthority&) = delete;
  TrustedAuthority& operator=(const TrustedAuthority&) = delete;

  bool installed() const { return installed_; }
  // What a HostProcess needs in its environment to trust the authority
  // (natively SSL_CERT_FILE; nothing in the Windows build).
  std::vector<std::pair<std::string, std::string>> hostEnvironment() const;

 private:
  bool installed_ = false;
#if defined(_WIN32)
  std::string der_;
#else
  std::filesystem::path folder_;
  std::filesystem::path pemFile_;
#endif
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_TLS_FRONT_H_
