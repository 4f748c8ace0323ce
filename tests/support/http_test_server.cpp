/*
 * Runs a small HTTP/1.1 server as coroutines on one background thread. acceptLoop() spawns a
 * session() for each connection, which does the TLS handshake when there is a context and then
 * hands its stream to serve(). serve() reads a request, lets answer() record it and build the
 * reply from the canned table, and writes that reply in the way the canned entry asks for. The
 * table and the recorded requests are shared with the test's thread, under one mutex.
 */
#include "support/http_test_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#ifndef _WIN32
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace vantor::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The four-iterator form of std::equal makes texts of different lengths unequal. The characters
// are taken as unsigned char because std::tolower is undefined for negative values.
bool equalNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalNoCase(key, name)) {
      return value;
    }
  }
  return {};
}

int RecordedRequest::headerCount(std::string_view name) const {
  return static_cast<int>(std::count_if(headers.begin(), headers.end(), [name](const auto& h) {
    return equalNoCase(h.first, name);
  }));
}

struct HttpTestServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
#ifndef _WIN32
  std::unique_ptr<asio::ssl::context> tls;
#endif
  mutable std::mutex mutex;
  std::map<std::string, CannedResponse> responses;
  std::vector<RecordedRequest> requests;
  std::thread thread;

  // Tries the exact target first, then the part before the query: "/a?x=1" is looked up as such
  // and then as "/a". The result is a copy, so a later respond() cannot change a reply that is
  // being sent.
  CannedResponse responseFor(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = responses.find(target);
    if (found == responses.end()) {
      found = responses.find(target.substr(0, target.find('?')));
    }
    if (found != responses.end()) {
      return found->second;
    }
    CannedResponse fallback;
    fallback.body = "ok";
    return fallback;
  }

  // Besides the response, hands the table entry back through `canned`, because serve() still needs
  // its delay, trickle and trailer settings.
  http::response<http::string_body> answer(const http::request<http::string_body>& request,
                                           std::string head, CannedResponse& canned) {
    RecordedRequest recorded;
    recorded.head = std::move(head);
    recorded.method = std::string(request.method_string());
    recorded.target = std::string(request.target());
    for (const auto& field : request) {
      recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    recorded.body = request.body();
    canned = responseFor(recorded.target);

    http::response<http::string_body> response;
    response.version(11);
    // The proxy is checked before the origin, so a request that lacks both required values gets
    // 407 first and sees the 401 only once the proxy value is right.
    if (!canned.requiredProxyAuthorization.empty() &&
        recorded.header("Proxy-Authorization") != canned.requiredProxyAuthorization) {
      response.result(407);
      response.insert("Proxy-Authenticate", "Basic realm=\"test\"");
      response.body() = "proxy authentication required";
    } else if (!canned.requiredAuthorization.empty() &&
               recorded.header("Authorization") != canned.requiredAuthorization) {
      response.result(401);
      response.insert("WWW-Authenticate", "Basic realm=\"test\"");
      response.body() = "authentication required";
    } else {
      response.result(canned.status);
      for (const auto& [name, value] : canned.headers) {
        response.insert(name, value);
      }
      response.body() = canned.body;
    }
    response.keep_alive(request.keep_alive());
    if (canned.chunked) {
      response.chunked(true);
    } else {
      response.prepare_payload();
    }
    // The body is dropped only after prepare_payload() has counted it, so a HEAD reply to the body
    // "ok" still says Content-Length: 2.
    if (request.method() == http::verb::head) {
      response.body().clear();
    }
    {
      // Recorded before any byte of the reply is written, so a test that has received its response
      // finds the request in requests().
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(std::move(recorded));
    }
    return response;
  }

  // Works on a plain socket and on a TLS stream alike. The loop ends when the response does not
  // keep the connection alive, or when a read or write fails: use_awaitable turns the error into
  // an exception, which session() catches.
  template <typename Stream>
  asio::awaitable<void> serve(Stream& stream) {
    asio::streambuf buffer;
    for (;;) {
      http::request<http::string_body> request;
      // The head's bytes stay in the buffer for the parser.
      std::size_t headEnd =
          co_await asio::async_read_until(stream, buffer, "\r\n\r\n", asio::use_awaitable);
      // headEnd counts up to and including the blank line, while the buffer may already hold part
      // of the body behind it. The copy has to be made before the parser below consumes these
      // bytes.
      std::string head(asio::buffers_begin(buffer.data()),
                       asio::buffers_begin(buffer.data()) + static_cast<std::ptrdiff_t>(headEnd));
      co_await http::async_read(stream, buffer, request, asio::use_awaitable);
      CannedResponse canned;
      http::response<http::string_body> response = answer(request, std::move(head), canned);
      if (canned.delayMs > 0) {
        // A timer, not a sleep: all connections share this one thread, and the others must go on
        // while this reply waits.
        asio::steady_timer timer(io, std::chrono::milliseconds(canned.delayMs));
        co_await timer.async_wait(asio::use_awaitable);
      }
      http::serializer<false, http::string_body> serializer(response);
      if (request.method() == http::verb::head) {
        co_await http::async_write_header(stream, serializer, asio::use_awaitable);
      } else if (canned.trickleMs > 0) {
        co_await http::async_write_header(stream, serializer, asio::use_awaitable);
        // The serializer has sent only the head, so the body is written by hand here. `byte` lives
        // in the coroutine's frame, which keeps its address valid during the write. A body of 3
        // bytes with trickleMs 50 takes about 150 ms.
        for (char byte : response.body()) {
          co_await asio::async_write(stream, asio::buffer(&byte, 1), asio::use_awaitable);
          asio::steady_timer timer(io, std::chrono::milliseconds(canned.trickleMs));
          co_await timer.async_wait(asio::use_awaitable);
        }
      } else if (canned.chunked && !canned.trailers.empty()) {
        co_await http::async_write_header(stream, serializer, asio::use_awaitable);
        // Builds the chunked body by hand in order to add the trailers. The body "ok" with a
        // trailer X: 1 becomes "2\r\nok\r\n0\r\nX: 1\r\n\r\n". An empty body must add no chunk of
        // its own, since a chunk of size 0 marks the end.
        std::string tail = response.body().empty() ? std::string() : [&] {
          char size[32];
          std::snprintf(size, sizeof(size), "%zx\r\n", response.body().size());
          return size + response.body() + "\r\n";
        }();
        tail += "0\r\n";
        for (const auto& [name, value] : canned.trailers) {
          tail += name + ": " + value + "\r\n";
        }
        tail += "\r\n";
        co_await asio::async_write(stream, asio::buffer(tail), asio::use_awaitable);
      } else {
        co_await http::async_write(stream, serializer, asio::use_awaitable);
      }
      if (!response.keep_alive()) {
        co_return;
      }
    }
  }

  // Takes the socket by value, so the coroutine owns it and the connection closes when the
  // coroutine ends.
  asio::awaitable<void> session(tcp::socket socket) {
    try {
#ifndef _WIN32
      if (tls) {
        beast::ssl_stream<tcp::socket> stream(std::move(socket), *tls);
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        co_await serve(stream);
        co_return;
      }
#endif
      co_await serve(socket);
      beast::error_code ignored;
      socket.shutdown(tcp::socket::shutdown_send, ignored);
    } catch (const std::exception&) {
      // The peer went away or spoke nonsense: the connection ends.
    }
  }

  asio::awaitable<void> acceptLoop() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
      asio::co_spawn(io, session(std::move(socket)), asio::detached);
    }
  }

  // Port 0 lets the system choose, so the port is read back after bind(). Listening starts before
  // the constructor returns, so a client may connect at once. acceptLoop() is spawned before the
  // thread starts because io.run() returns immediately when it has no work.
  int start() {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    acceptor.listen();
    int port = acceptor.local_endpoint().port();
    asio::co_spawn(io, acceptLoop(), asio::detached);
    thread = std::thread([this] {
      try {
        io.run();
      } catch (const std::exception&) {
      }
    });
    return port;
  }
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
  port_ = impl_->start();
}

HttpTestServer::HttpTestServer(const TlsServerFiles& tls) : impl_(std::make_unique<Impl>()) {
#ifndef _WIN32
  // The context must be complete before start(), because session() reads it on the server's thread
  // without the lock. A certificate or key file that cannot be loaded throws here, before there is
  // a thread to join.
  impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  impl_->tls->use_certificate_chain_file(tls.certificateChain);
  impl_->tls->use_private_key_file(tls.privateKey, asio::ssl::context::pem);
  secure_ = true;
#else
  (void)tls;
  throw std::runtime_error("TLS test server: native build only");
#endif
  port_ = impl_->start();
}

// acceptLoop() always has an accept pending, so run() would not return by itself: stop() has to
// come before join().
HttpTestServer::~HttpTestServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) {
    impl_->thread.join();
  }
}

std::string HttpTestServer::url(std::string_view target) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(target);
}

void HttpTestServer::respond(const std::string& target, CannedResponse response) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->responses[target] = std::move(response);
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

RecordedRequest HttpTestServer::lastRequest() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests.empty() ? RecordedRequest{} : impl_->requests.back();
}

}  // namespace vantor::testing
