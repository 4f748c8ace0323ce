// The TLS front of the loopback test servers: a native Linux program that
// makes a test certificate authority and a server certificate for
// "localhost" when it starts, accepts TLS connections on 127.0.0.1, and carries
// the bytes of each to and from a plain TCP server on 127.0.0.1. The test
// servers themselves speak plain HTTP or WebSocket, so that the same servers
// serve https:// and wss:// in both builds; in the Windows build the test
// process under Wine starts this program, which Wine runs as a Linux process.
//
// Usage: tls_front <control port> <backend port>
// It connects to 127.0.0.1:<control port>, writes one line
//   ready <listening port> <the authority's DER certificate in hexadecimal>
// and ends when that connection ends (or after an hour at the latest), so
// that it never outlives the test that started it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kLifetimeSeconds = 3600;

bool addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr)
    return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      bool authority, long serial) {
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 2L * 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : certificate;
  X509_set_issuer_name(certificate, X509_get_subject_name(signer));
  bool ok = true;
  if (authority) {
    ok = addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE") &&
         addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         addExtension(certificate, signer, NID_subject_key_identifier, "hash");
  } else {
    ok = addExtension(certificate, signer, NID_basic_constraints, "CA:FALSE") &&
         addExtension(certificate, signer, NID_subject_alt_name, "DNS:localhost") &&
         addExtension(certificate, signer, NID_ext_key_usage, "serverAuth") &&
         addExtension(certificate, signer, NID_authority_key_identifier, "keyid");
  }
  if (!ok || X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) {
    X509_free(certificate);
    return nullptr;
  }
  return certificate;
}

int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
    if (written <= 0)
      return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Carries one accepted connection until either side ends it.
void carry(SSL_CTX* context, int client, int backendPort) {
  SSL* tls = SSL_new(context);
  SSL_set_fd(tls, client);
  int backend = -1;
  if (SSL_accept(tls) == 1)
    backend = connectTo(backendPort);
  bool orderly = false;
  if (backend >= 0) {
    char buffer[1 << 16];
    for (;;) {
      if (SSL_pending(tls) == 0) {
        pollfd fds[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
          break;
        if (fds[1].revents != 0) {
          ssize_t got = recv(backend, buffer, sizeof(buffer), 0);
          if (got <= 0) {
            orderly = got == 0;
            break;
          }
          if (SSL_write(tls, buffer, static_cast<int>(got)) <= 0)
            break;
          continue;
        }
        if (fds[0].revents == 0)
          continue;
      }
      int got = SSL_read(tls, buffer, sizeof(buffer));
      if (got <= 0)
        break;
      if (!writeAll(backend, buffer, static_cast<size_t>(got)))
        break;
    }
    close(backend);
  }
  if (orderly)
    SSL_shutdown(tls);
  SSL_free(tls);
  close(client);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const int controlPort = std::atoi(argv[1]);
  const int backendPort = std::atoi(argv[2]);
  signal(SIGPIPE, SIG_IGN);
  alarm(kLifetimeSeconds);

  EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
  EVP_PKEY* serverKey = EVP_EC_gen("P-256");
  if (authorityKey == nullptr || serverKey == nullptr)
    return 3;
  X509* authority =
      makeCertificate(authorityKey, "Vantor Test Authority", nullptr, nullptr, true, 1);
  if (authority == nullptr)
    return 3;
  X509* server = makeCertificate(serverKey, "localhost", authority, authorityKey, false, 2);
  if (server == nullptr)
    return 3;

  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate(context, server) != 1 ||
      SSL_CTX_add1_chain_cert(context, authority) != 1 ||
      SSL_CTX_use_PrivateKey(context, serverKey) != 1)
    return 4;

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 64) != 0)
    return 5;
  socklen_t length = sizeof(address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  int control = connectTo(controlPort);
  if (control < 0)
    return 6;
  unsigned char* der = nullptr;
  const int derLength = i2d_X509(authority, &der);
  std::string line = "ready " + std::to_string(ntohs(address.sin_port)) + " ";
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < derLength; ++i) {
    line += kDigits[der[i] >> 4];
    line += kDigits[der[i] & 15];
  }
  line += "\n";
  OPENSSL_free(der);
  if (!writeAll(control, line.data(), line.size()))
    return 6;

  std::thread([control] {
    char ignored[256];
    while (recv(control, ignored, sizeof(ignored), 0) > 0) {
    }
    _exit(0);
  }).detach();

  for (;;) {
    int client = accept(listener, nullptr, nullptr);
    if (client < 0)
      continue;
    std::thread(carry, context, client, backendPort).detach();
  }
}
