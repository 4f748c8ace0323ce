#include "support/websocket_test_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#if !defined(_WIN32)
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

namespace vantor::testing {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

}  // namespace

// Sockets, sessions and silent_ are touched on the server's thread once it runs, without a lock.
// The counters, messages and targets are shared with test threads and need mutex_.
class WebSocketTestServer::Impl {
 public:
  Impl(Behaviour behaviour, std::optional<Tls> tls, std::uint16_t port)
      : behaviour_(behaviour),
        secure_(tls.has_value()),
        acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), port)) {
#if !defined(_WIN32)
    if (tls) {
      sslContext_.use_certificate_chain(net::buffer(tls->certificate));
      sslContext_.use_private_key(net::buffer(tls->privateKey), net::ssl::context::pem);
    }
#endif
    // Read back from the socket, since a requested port of 0 makes the system choose one.
    port_ = acceptor_.local_endpoint().port();
    // The first accept must be pending before the thread starts, or run() would find no work and
    // return. Starting the thread in the constructor's body means the members it uses are already
    // built.
    accept();
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~Impl() {
    // Closing must happen on the server's thread, which owns the sockets. It makes the pending
    // operations finish with errors, and once none is left run() returns and the join can
    // complete.
    net::post(ioc_, [this] {
      error_code ignored;
      acceptor_.close(ignored);
      if (current_)
        current_->drop();
      for (auto& socket : silent_)
        socket.close(ignored);
    });
    thread_.join();
  }

  // One client connection of the WebSocket behaviour.
  class Session {
   public:
    virtual ~Session() = default;
    virtual void send(std::shared_ptr<const std::string> payload, bool text, std::size_t count) = 0;
    virtual void ping(std::string payload) = 0;
    virtual void close() = 0;
    virtual void drop() = 0;
  };

  // Serves plain and TLS streams with the same code. Pending handlers hold a shared_ptr to the
  // session, so one that has been replaced as current_ lives until its last operation ends.
  template <class Stream>
  class StreamSession final : public Session,
                              public std::enable_shared_from_this<StreamSession<Stream>> {
   public:
    template <class... Args>
    StreamSession(Impl* server, Args&&... args)
        : server_(server), ws_(std::forward<Args>(args)...) {}

    void start() {
      auto self = this->shared_from_this();
#if !defined(_WIN32)
      // The TLS handshake has to finish before the HTTP request can be read. The test is made at
      // compile time because a plain tcp_stream has no async_handshake.
      if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        ws_.next_layer().async_handshake(net::ssl::stream_base::server, [self](error_code ec) {
          if (ec)
            return self->gone();
          self->readRequest();
        });
        return;
      }
#endif
      readRequest();
    }

    // Queues count frames that share one payload, so repeating a large message does not copy it.
    // Frames sent before the handshake wait in the queue, and readRequest starts them once the
    // session is open.
    void send(std::shared_ptr<const std::string> payload, bool text, std::size_t count) override {
      for (std::size_t i = 0; i < count; ++i)
        outgoing_.push_back({payload, text});
      if (!writing_ && open_)
        writeNext();
    }

    void ping(std::string payload) override {
      if (open_) {
        // The handler's copy of the pointer keeps the data alive until the ping is written.
        auto data =
            std::make_shared<websocket::ping_data>(payload.data(), payload.data() + payload.size());
        ws_.async_ping(*data, [data](error_code) {});
      }
    }

    // Starts an orderly WebSocket close with code 1000, unlike drop(); before the handshake it
    // does nothing.
    void close() override {
      if (open_)
        ws_.async_close(websocket::close_code::normal, [](error_code) {});
    }

    // Cuts the TCP connection with no close frame and no TLS shutdown. The pending read then fails
    // and reports the client as gone.
    void drop() override {
      error_code ignored;
      beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(ws_).socket().close(ignored);
    }

   private:
    // Reads the upgrade request as plain HTTP rather than leaving it to the WebSocket stream, so
    // that it can be refused with an ordinary response and its target recorded.
    void readRequest() {
      auto self = this->shared_from_this();
      http::async_read(ws_.next_layer(), buffer_, request_, [self](error_code ec, std::size_t) {
        if (ec)
          return self->gone();
        if (self->server_->behaviour_ == Behaviour::kRejectHandshake)
          return self->reject();
        // The callback is stored inside ws_, so capturing self here would make the session own
        // itself and never be freed; it takes the server pointer instead.
        self->ws_.control_callback(
            [server = self->server_](websocket::frame_type kind, beast::string_view) {
              if (kind == websocket::frame_type::pong)
                server->pongArrived();
            });
        self->ws_.async_accept(self->request_, [self](error_code ec) {
          if (ec)
            return self->gone();
          // Set before the queue is flushed, so that later sends start their own writes. Frames
          // queued during the handshake go out first.
          self->open_ = true;
          self->server_->handshakeDone(std::string(self->request_.target()));
          if (!self->outgoing_.empty())
            self->writeNext();
          self->read();
        });
      });
    }

    void reject() {
      auto self = this->shared_from_this();
      // Shared with the write handler because async_write uses the response until it completes.
      auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                          request_.version());
      response->set(http::field::connection, "close");
      response->body() = "no such place";
      response->prepare_payload();
      http::async_write(ws_.next_layer(), *response, [self, response](error_code, std::size_t) {
        self->drop();
        self->gone();
      });
    }

    // Keeps one read pending at a time. Beast handles pings, pongs and close frames inside a read,
    // so without this loop pongs would never be counted.
    void read() {
      auto self = this->shared_from_this();
      ws_.async_read(buffer_, [self](error_code ec, std::size_t) {
        if (ec)
          return self->gone();
        self->server_->messageArrived(beast::buffers_to_string(self->buffer_.cdata()));
        self->buffer_.consume(self->buffer_.size());
        self->read();
      });
    }

    // Writes the front frame, then calls itself until the queue is empty; writing_ keeps send()
    // from starting a second write, which Beast forbids. The frame is popped only on completion
    // because the buffer points into its payload.
    void writeNext() {
      writing_ = true;
      auto self = this->shared_from_this();
      // Text or binary is a setting of the stream, so it is set again for each frame.
      ws_.text(outgoing_.front().text);
      ws_.async_write(net::buffer(*outgoing_.front().payload), [self](error_code ec, std::size_t) {
        self->writing_ = false;
        if (ec)
          return;
        self->outgoing_.pop_front();
        if (!self->outgoing_.empty())
          self->writeNext();
      });
    }

    // Reports the end of this client to the server at most once.
    void gone() {
      if (goneReported_)
        return;
      goneReported_ = true;
      server_->clientGone(this);
    }

    struct Frame {
      std::shared_ptr<const std::string> payload;
      bool text;
    };

    // Not owned; the server joins its thread before its members are destroyed, so handlers run by
    // that thread can use it.
    Impl* server_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    std::deque<Frame> outgoing_;
    bool open_ = false;
    bool writing_ = false;
    bool goneReported_ = false;
  };

  // Takes one connection and then arms itself again. An error, such as the acceptor being closed
  // by the destructor, ends the chain.
  void accept() {
    acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
      if (ec)
        return;
      {
        std::lock_guard lock(mutex_);
        ++connections_;
        changed_.notify_all();
      }
      if (behaviour_ == Behaviour::kSilent) {
        // Keeping the socket holds the connection open, with nothing read or answered.
        silent_.push_back(std::move(socket));
      } else {
        startSession(std::move(socket));
      }
      accept();
    });
  }

  void startSession(tcp::socket socket) {
    // A new client displaces the previous one, so commands reach the latest connection.
    if (current_)
      current_->drop();
#if !defined(_WIN32)
    if (secure_) {
      auto session = std::make_shared<StreamSession<beast::ssl_stream<beast::tcp_stream>>>(
          this, std::move(socket), sslContext_);
      setCurrent(session);
      session->start();
      return;
    }
#endif
    auto session = std::make_shared<StreamSession<beast::tcp_stream>>(this, std::move(socket));
    setCurrent(session);
    session->start();
  }

  // Marks the client present from the TCP connection on, before its handshake has succeeded.
  void setCurrent(std::shared_ptr<Session> session) {
    std::lock_guard lock(mutex_);
    current_ = std::move(session);
    clientPresent_ = true;
  }

  // Runs `action` on the current session, on the server's thread.
  template <class Action>
  void withSession(Action action) {
    // Returns before the action has run. With no client so far the action is silently skipped;
    // after a client has gone it still runs on that old session, which stays current until the
    // next one.
    net::post(ioc_, [this, action = std::move(action)] {
      if (current_)
        action(*current_);
    });
  }

  void handshakeDone(std::string target) {
    std::lock_guard lock(mutex_);
    ++handshakes_;
    targets_.push_back(target);
    lastTarget_ = std::move(target);
    changed_.notify_all();
  }

  void messageArrived(std::string message) {
    // Taken before the lock, so that waiting for a test thread does not shift the arrival time.
    const auto arrived = std::chrono::system_clock::now();
    std::lock_guard lock(mutex_);
    // Counts messages that are not kept as well, so a long run can be measured without storing its
    // data.
    ++messageCount_;
    if (keepMessages_)
      messages_.push_back({std::move(message), arrived});
    changed_.notify_all();
  }

  void pongArrived() {
    std::lock_guard lock(mutex_);
    ++pongs_;
    changed_.notify_all();
  }

  // A displaced session reports its end after its successor has become current; the comparison
  // keeps that late report from marking the new client as gone.
  void clientGone(Session* session) {
    std::lock_guard lock(mutex_);
    if (current_.get() == session)
      clientPresent_ = false;
    changed_.notify_all();
  }

  // Returns the predicate's final result, false on time-out. The predicate runs with mutex_ held,
  // so it reads the shared fields directly and must not lock again.
  template <class Predicate>
  bool waitFor(std::chrono::milliseconds timeout, Predicate predicate) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, predicate);
  }

  const Behaviour behaviour_;
  const bool secure_;
  // Declared ahead of the acceptor, silent sockets and current session, so it is destroyed after
  // them.
  net::io_context ioc_;
#if !defined(_WIN32)
  net::ssl::context sslContext_{net::ssl::context::tls_server};
#endif
  tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::vector<tcp::socket> silent_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<Session> current_;  // written on the server's thread under mutex_
  bool clientPresent_ = false;
  int connections_ = 0;
  int handshakes_ = 0;
  std::string lastTarget_;
  std::vector<std::string> targets_;
  std::deque<Frame> messages_;
  std::size_t messageCount_ = 0;
  bool keepMessages_ = true;
  int pongs_ = 0;
};

WebSocketTestServer::WebSocketTestServer(Behaviour behaviour, std::optional<Tls> tls,
                                         std::uint16_t port)
    : impl_(std::make_unique<Impl>(behaviour, std::move(tls), port)) {}

WebSocketTestServer::~WebSocketTestServer() = default;

std::uint16_t WebSocketTestServer::port() const {
  return impl_->port_;
}

std::string WebSocketTestServer::address(std::string_view target) const {
  return std::string(impl_->secure_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port()) +
         std::string(target);
}

// The count runs from the server's start, so to await a reconnect after one handshake pass 2. A
// refused client is not counted here, though waitForConnections counts it.
bool WebSocketTestServer::waitForHandshakes(int count, std::chrono::milliseconds timeout) {
  return impl_->waitFor(timeout, [&] { return impl_->handshakes_ >= count; });
}

bool WebSocketTestServer::waitForConnections(int count, std::chrono::milliseconds timeout) {
  return impl_->waitFor(timeout, [&] { return impl_->connections_ >= count; });
}

std::string WebSocketTestServer::lastTarget() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->lastTarget_;
}

std::optional<std::string> WebSocketTestServer::nextMessage(std::chrono::milliseconds timeout) {
  std::optional<Frame> frame = nextFrame(timeout);
  if (!frame)
    return std::nullopt;
  return std::move(frame->text);
}

// Removes and returns the oldest kept message, or nothing when none arrives in time.
std::optional<WebSocketTestServer::Frame> WebSocketTestServer::nextFrame(
    std::chrono::milliseconds timeout) {
  if (!impl_->waitFor(timeout, [&] { return !impl_->messages_.empty(); }))
    return std::nullopt;
  std::lock_guard lock(impl_->mutex_);
  Frame frame = std::move(impl_->messages_.front());
  impl_->messages_.pop_front();
  return frame;
}

std::vector<std::string> WebSocketTestServer::targets() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->targets_;
}

std::size_t WebSocketTestServer::waitForMessageCount(std::size_t count,
                                                     std::chrono::milliseconds timeout) {
  // The result is ignored on purpose: on a time-out the caller gets the count reached so far and
  // can compare it.
  impl_->waitFor(timeout, [&] { return impl_->messageCount_ >= count; });
  std::lock_guard lock(impl_->mutex_);
  return impl_->messageCount_;
}

// Affects messages that arrive later; those already queued stay available.
void WebSocketTestServer::keepMessages(bool keep) {
  std::lock_guard lock(impl_->mutex_);
  impl_->keepMessages_ = keep;
}

void WebSocketTestServer::sendText(std::string utf8, std::size_t count) {
  auto payload = std::make_shared<const std::string>(std::move(utf8));
  impl_->withSession([payload, count](Impl::Session& s) { s.send(payload, true, count); });
}

void WebSocketTestServer::sendBinary(std::string bytes) {
  auto payload = std::make_shared<const std::string>(std::move(bytes));
  impl_->withSession([payload](Impl::Session& s) { s.send(payload, false, 1); });
}

bool WebSocketTestServer::ping(std::chrono::milliseconds timeout) {
  return pingWith({}, timeout);
}

bool WebSocketTestServer::pingWith(std::string payload, std::chrono::milliseconds timeout) {
  int before;
  {
    // The count is taken before the ping is posted, so a quick pong cannot be missed. Any pong
    // that arrives after this point satisfies the wait, since payloads are not compared.
    std::lock_guard lock(impl_->mutex_);
    before = impl_->pongs_;
  }
  impl_->withSession([&payload](Impl::Session& s) { s.ping(payload); });
  return impl_->waitFor(timeout, [&] { return impl_->pongs_ > before; });
}

void WebSocketTestServer::closeClient() {
  impl_->withSession([](Impl::Session& s) { s.close(); });
}

void WebSocketTestServer::dropClient() {
  impl_->withSession([](Impl::Session& s) { s.drop(); });
}

// Also true at once if no client has connected yet, so wait for the connection or handshake first.
// Silent connections never count as present.
bool WebSocketTestServer::waitForClientGone(std::chrono::milliseconds timeout) {
  return impl_->waitFor(timeout, [&] { return !impl_->clientPresent_; });
}

}  // namespace vantor::testing
