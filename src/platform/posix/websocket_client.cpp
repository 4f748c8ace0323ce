// The WebSocket connection on Boost.Beast, with OpenSSL for wss://. Each
// connection runs its own io_context on its own thread; every operation on the
// stream happens on that thread, the other threads only post to it.
#include "platform/websocket_client.h"
#include "platform/websocket_client_testing.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace vantor::platform {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

using PlainStream = beast::tcp_stream;
using SecureStream = beast::ssl_stream<beast::tcp_stream>;

// How long a close handshake may take before the socket is simply closed.
constexpr std::chrono::seconds kCloseTimeout{3};

std::mutex trustedMutex;
std::vector<std::string> trustedAuthorities;

std::mutex lookupMutex;
WebSocketNameLookup replacedLookup;

using Endpoints = std::vector<tcp::endpoint>;

// The system's name lookup (or a test's), blocking for as long as it takes.
Endpoints lookUp(const std::string& host, std::uint16_t port, error_code& ec) {
  // Copied under the lock and called outside it, so a slow replacement does not hold up
  // replaceWebSocketNameLookup.
  WebSocketNameLookup replaced;
  {
    std::lock_guard lock(lookupMutex);
    replaced = replacedLookup;
  }
  Endpoints endpoints;
  if (replaced) {
    for (const std::string& literal : replaced(host, port)) {
      error_code bad;
      net::ip::address ip = net::ip::make_address(literal, bad);
      if (!bad)
        endpoints.emplace_back(ip, port);
    }
    // Texts that are not IP addresses were skipped above, so a list of nothing else also counts as
    // an unknown host.
    if (endpoints.empty())
      ec = net::error::host_not_found;
    return endpoints;
  }
  net::io_context local;
  tcp::resolver resolver(local);
  for (const auto& entry : resolver.resolve(host, std::to_string(port), ec))
    endpoints.push_back(entry.endpoint());
  return endpoints;
}

// A name lookup cannot be cut short, so it runs on a thread of its own that
// nobody waits for; its result reaches the connection only while that still
// wants it.
struct PendingLookup {
  // Held while deliver runs and while the destructor empties it, so no delivery can reach a
  // connection that is already gone.
  std::mutex mutex;
  std::function<void(error_code, Endpoints)> deliver;  // empty once nobody wants it
};

bool isIpLiteral(const std::string& host) {
  error_code ec;
  net::ip::make_address(host, ec);
  return !ec;
}

// One connection from name lookup to close. The constructor starts the thread; resolve,
// connectTcp, handshakeTls (for wss) and handshakeWebSocket lead one to the next, and then read
// repeats itself until it fails. The endings meet in stop, which lets only the first one report
// and leaves the io_context without work so that the thread can finish. The events object must
// outlive the connection, since callbacks can still arrive while the destructor waits.
template <class Stream>
class BeastConnection final : public WebSocketConnection {
 public:
  BeastConnection(WebSocketAddress address, WebSocketEvents* events)
      : address_(std::move(address)),
        events_(events),
        sslContext_(ssl::context::tls_client),
        deadline_(ioc_),
        ws_(makeStream()) {
    // Queued before the thread exists and before anyone can call shutdown, so beginShutdown never
    // runs ahead of resolve.
    net::post(ioc_, [this] { resolve(); });
    thread_ = std::thread([this] { ioc_.run(); });
  }

  // Must not run on the connection's own thread, which cannot join itself. Clearing deliver comes
  // first: from then on the detached lookup thread no longer touches this object. The shutdown
  // then makes a pending attempt or an open connection end, so that join returns.
  ~BeastConnection() override {
    {
      std::lock_guard lock(lookup_->mutex);
      lookup_->deliver = nullptr;
    }
    shutdown();
    thread_.join();
  }

  void sendText(std::string utf8) override {
    // Texts sent before the connection is open or after closing has begun are dropped without a
    // report.
    net::post(ioc_, [this, text = std::move(utf8)]() mutable {
      if (!open_ || closing_)
        return;
      outgoing_.push_back(std::move(text));
      // A longer queue means a write is already running, and the stream allows one at a time; its
      // handler sends the rest.
      if (outgoing_.size() == 1)
        writeNext();
    });
  }

  void shutdown() override {
    if (shutdownPosted_.exchange(true))
      return;
    net::post(ioc_, [this] { beginShutdown(); });
  }

  bool onOwnThread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  static constexpr bool kSecure = std::is_same_v<Stream, SecureStream>;

  // Called from the initialiser list, so ioc_ and sslContext_ must stay declared before ws_.
  // Authorities added later reach later connections only.
  websocket::stream<Stream> makeStream() {
    if constexpr (kSecure) {
      sslContext_.set_default_verify_paths();
      {
        std::lock_guard lock(trustedMutex);
        for (const std::string& pem : trustedAuthorities) {
          error_code ignored;
          sslContext_.add_certificate_authority(net::buffer(pem), ignored);
        }
      }
      // Without this an OpenSSL client goes on with a certificate that fails verification.
      sslContext_.set_verify_mode(ssl::verify_peer);
      return websocket::stream<Stream>(ioc_, sslContext_);
    } else {
      return websocket::stream<Stream>(ioc_);
    }
  }

  tcp::socket& socket() { return beast::get_lowest_layer(ws_).socket(); }

  void resolve() {
    deadline_.expires_after(std::chrono::seconds(kConnectTimeoutSeconds));
    deadline_.async_wait([this](error_code ec) {
      // An expiry already queued when the timer is cancelled still arrives without an error, so
      // the flags are checked as well.
      if (ec || open_ || ended_)
        return;
      timedOut_ = true;
      abortAttempt();
    });
    error_code literalError;
    net::ip::address literal = net::ip::make_address(address_.host, literalError);
    if (!literalError)
      return connectTcp({tcp::endpoint(literal, address_.port)});
    // Besides holding the io_context, a set lookupWork_ tells abortAttempt and lookedUp that the
    // lookup is still awaited.
    lookupWork_.emplace(ioc_.get_executor());
    {
      std::lock_guard lock(lookup_->mutex);
      lookup_->deliver = [this](error_code ec, Endpoints endpoints) {
        net::post(ioc_, [this, ec, endpoints = std::move(endpoints)]() mutable {
          lookedUp(ec, std::move(endpoints));
        });
      };
    }
    // The thread gets copies and a share of lookup_, not this, because it may outlive the
    // connection.
    std::thread([lookup = lookup_, host = address_.host, port = address_.port] {
      error_code ec;
      Endpoints endpoints = lookUp(host, port, ec);
      std::lock_guard lock(lookup->mutex);
      if (lookup->deliver)
        lookup->deliver(ec, std::move(endpoints));
    }).detach();
  }

  void lookedUp(error_code ec, Endpoints endpoints) {
    if (!lookupWork_ || ended_)
      return;
    lookupWork_.reset();
    if (ec)
      return fail(kWebSocketResolveFailed, ec);
    connectTcp(endpoints);
  }

  void connectTcp(const Endpoints& endpoints) {
    net::async_connect(socket(), endpoints, [this](error_code ec, const tcp::endpoint&) {
      if (ec)
        return fail(kWebSocketConnectFailed, ec);
      if constexpr (kSecure) {
        handshakeTls();
      } else {
        handshakeWebSocket();
      }
    });
  }

  void handshakeTls() {
    SSL* ssl = ws_.next_layer().native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // The chain check alone would accept a valid certificate issued for another host, so the
    // expected address or name is set too. Server name indication carries only DNS names, hence
    // none for an IP literal.
    if (isIpLiteral(address_.host)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, address_.host.c_str());
    } else {
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      X509_VERIFY_PARAM_set1_host(param, address_.host.c_str(), 0);
      SSL_set_tlsext_host_name(ssl, address_.host.c_str());
    }
    ws_.next_layer().async_handshake(ssl::stream_base::client, [this](error_code ec) {
      if (ec)
        return fail(kWebSocketTlsFailed, ec);
      handshakeWebSocket();
    });
  }

  void handshakeWebSocket() {
    // The attempt's deadline and closeWebSocket bound every wait of the stream.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = websocket::stream_base::none();
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(kMaxMessageBytes);
    std::string host =
        address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
    // The default port is left out: wss on 443 sends the bare host, wss on 8443 adds :8443.
    if (address_.port != (kSecure ? 443 : 80))
      host += ":" + std::to_string(address_.port);
    ws_.async_handshake(response_, host, address_.target, [this](error_code ec) {
      // The server answered with a status other than 101; the reason then names it, such as HTTP
      // 403, instead of the library's error text.
      if (ec == websocket::error::upgrade_declined) {
        return failWith(std::string(kWebSocketHandshakeFailed) + "HTTP " +
                        std::to_string(response_.result_int()));
      }
      if (ec)
        return fail(kWebSocketHandshakeFailed, ec);
      deadline_.cancel();
      open_ = true;
      events_->onOpened();
      // A shutdown handled while this completion was already queued found open_ false and did not
      // start the close handshake itself.
      if (closing_) {
        closeWebSocket();
      }
      read();
    });
  }

  void read() {
    ws_.async_read(incoming_, [this](error_code ec, std::size_t) {
      if (ec)
        return end();
      auto data = incoming_.cdata();
      events_->onMessage(ws_.got_text() ? kWebSocketTextMessage : kWebSocketBinaryMessage,
                         std::string_view(static_cast<const char*>(data.data()), data.size()));
      // The view given to onMessage points into incoming_, so it ends here; a receiver must copy
      // what it keeps.
      incoming_.consume(incoming_.size());
      read();
    });
  }

  void writeNext() {
    ws_.text(true);
    ws_.async_write(net::buffer(outgoing_.front()), [this](error_code ec, std::size_t) {
      if (ec)
        return;  // the read side sees the broken connection and ends it
      outgoing_.pop_front();
      if (!outgoing_.empty())
        writeNext();
    });
  }

  void beginShutdown() {
    if (closing_ || ended_)
      return;
    closing_ = true;
    if (open_) {
      closeWebSocket();
    } else {
      abortAttempt();
    }
  }

  void closeWebSocket() {
    ws_.async_close(websocket::close_code::normal, [](error_code) {});
    // The same timer now bounds the close; a read that fails first gets to end sooner and cancels
    // it.
    deadline_.expires_after(kCloseTimeout);
    deadline_.async_wait([this](error_code ec) {
      if (!ec)
        end();
    });
  }

  void abortAttempt() {
    // No socket operation is pending during a lookup, so the failure is reported here. Later,
    // closing the socket makes the pending connect or handshake fail, and its handler reports.
    if (lookupWork_) {  // the lookup goes on alone; its result is dropped
      return fail(kWebSocketResolveFailed, net::error::operation_aborted);
    }
    error_code ignored;
    socket().close(ignored);
  }

  void fail(std::string_view prefix, error_code ec) {
    // After a time-out the error is only that of the closed socket, so the time limit is given as
    // the reason.
    if (timedOut_) {
      return failWith(std::string(kWebSocketTimedOut) + std::to_string(kConnectTimeoutSeconds) +
                      " s");
    }
    failWith(std::string(prefix) + ec.message());
  }

  void failWith(std::string reason) {
    if (stop())
      events_->onOpenFailed(std::move(reason));
  }

  // The connection is over, however it ended: report it once.
  void end() {
    if (stop() && open_)
      events_->onClosed();
  }

  // Stops the timer and the socket so that the io_context runs out of work;
  // false when that happened before.
  bool stop() {
    if (ended_)
      return false;
    ended_ = true;
    lookupWork_.reset();
    deadline_.cancel();
    error_code ignored;
    socket().close(ignored);
    outgoing_.clear();
    return true;
  }

  WebSocketAddress address_;
  WebSocketEvents* events_;
  net::io_context ioc_;
  ssl::context sslContext_;
  std::shared_ptr<PendingLookup> lookup_ = std::make_shared<PendingLookup>();
  // Keeps the io_context running while a lookup is out.
  std::optional<net::executor_work_guard<net::io_context::executor_type>> lookupWork_;
  net::steady_timer deadline_;
  websocket::stream<Stream> ws_;
  websocket::response_type response_;
  beast::flat_buffer incoming_;
  std::deque<std::string> outgoing_;
  // Network thread only.
  bool open_ = false;
  bool closing_ = false;
  bool ended_ = false;
  bool timedOut_ = false;
  // Atomic because shutdown may be called from several threads; only the first call posts.
  std::atomic<bool> shutdownPosted_{false};
  std::thread thread_;
};

}  // namespace

// Returns before the connection is open. The thread is already running, so events may arrive even
// before the caller has the pointer.
std::unique_ptr<WebSocketConnection> WebSocketConnection::start(WebSocketAddress address,
                                                                WebSocketEvents* events) {
  if (address.secure) {
    return std::make_unique<BeastConnection<SecureStream>>(std::move(address), events);
  }
  return std::make_unique<BeastConnection<PlainStream>>(std::move(address), events);
}

bool replaceWebSocketNameLookup(WebSocketNameLookup lookup) {
  std::lock_guard lock(lookupMutex);
  replacedLookup = std::move(lookup);
  return true;
}

bool trustWebSocketCertificateAuthority(std::string_view pem) {
  // A throwaway context tests the text, since makeStream ignores errors when it adds the stored
  // ones.
  ssl::context probe(ssl::context::tls_client);
  error_code ec;
  probe.add_certificate_authority(net::buffer(pem.data(), pem.size()), ec);
  if (ec)
    return false;
  std::lock_guard lock(trustedMutex);
  trustedAuthorities.emplace_back(pem);
  return true;
}

}  // namespace vantor::platform
