/*
 * Keeps one current connection attempt and turns its network thread's events into state changes
 * and handler calls. connect builds an Attempt, starts its connection and registers it in
 * `current_`; events may arrive before that, so the result lives in a shared AttemptOutcome that
 * the waiting caller also holds. `mutex_` guards the attempt state, while handlers run and
 * attempts are destroyed with it released, because both may need it again. An attempt let go on
 * its own thread is parked in `retired_` until another thread can destroy it.
 */
#include "platform/websocket_client.h"

#include <charconv>
#include <utility>

#include "platform/ascii.h"
#include "platform/codec.h"
#include "platform/url_parts.h"

namespace vantor::platform {
namespace {

// Appends `utf8` to `out` with every non-ASCII byte percent-encoded.
void appendPercentEncoded(std::string_view utf8, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

// What the reason of an invalid address shows of it: the scheme and host part
// only. The relay key travels in the path or query, and reasons reach the log.
std::string addressForReason(std::string_view gbkAddress) {
  const std::size_t schemeEnd = gbkAddress.find("://");
  // A "://" behind a '/', '?' or '#' lies in the path or query, so the text before it is no
  // scheme; nothing of the address is shown then.
  if (schemeEnd == std::string_view::npos ||
      gbkAddress.substr(0, schemeEnd).find_first_of("/?#") != std::string_view::npos) {
    return "不是 ws:// 或 wss:// 地址";
  }
  std::string_view authority = gbkAddress.substr(schemeEnd + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);  // user information may hold a password
  std::string shown(gbkAddress.substr(0, schemeEnd + 3));
  shown.append(authority);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';  // the reason stays one log line
  }
  return shown;
}

// An attempt that failed before it reached the network: it still reports on
// a thread of its own, like every other attempt.
class FailedConnection final : public WebSocketConnection {
 public:
  FailedConnection(std::string gbkReason, WebSocketEvents* events)
      : thread_([events, reason = std::move(gbkReason)]() mutable {
          events->onOpenFailed(std::move(reason));
        }) {}
  // A running std::thread must be joined before its object goes, and it cannot join itself, so
  // WebSocketClient::destroy retires this attempt when called from its own handler.
  ~FailedConnection() override { thread_.join(); }

  void sendText(std::string) override {}
  void shutdown() override {}
  bool onOwnThread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  std::thread thread_;
};

// The message whose handler runs on this thread; getMessageText reads it.
struct RunningMessage {
  const WebSocketClient* client = nullptr;
  std::uintptr_t handle = 0;
  std::string_view utf8;
};
// One per thread, so handlers of several clients running at once do not see each other's message;
// `utf8` is a view meant for the time the handler runs.
thread_local RunningMessage runningMessage;

// Shared by all clients, so their messages get different handles; the increment comes before the
// use, making the first handle 1 and leaving 0 for no message.
std::atomic<std::uintptr_t> lastMessageHandle{0};

}  // namespace

const std::string_view kWebSocketInvalidAddress = "地址无效：";
const std::string_view kWebSocketResolveFailed = "无法解析主机：";
const std::string_view kWebSocketConnectFailed = "无法连接：";
const std::string_view kWebSocketTimedOut = "连接超时：";
const std::string_view kWebSocketTlsFailed = "TLS 握手失败：";
const std::string_view kWebSocketHandshakeFailed = "握手失败：";
const std::string_view kWebSocketCutShort = "连接已被关闭";

std::optional<WebSocketAddress> parseWebSocketAddress(std::string_view gbkAddress) {
  for (unsigned char c : gbkAddress) {
    if (c <= 0x20 || c == 0x7F)
      return std::nullopt;
  }
  WebSocketAddress address;
  std::string_view rest;
  if (startsWithIgnoringAsciiCase(gbkAddress, "wss://")) {
    address.secure = true;
    rest = gbkAddress.substr(6);
  } else if (startsWithIgnoringAsciiCase(gbkAddress, "ws://")) {
    rest = gbkAddress.substr(5);
  } else {
    return std::nullopt;
  }
  // Searching GBK text bytewise works for these three characters: the second byte of a GBK pair is
  // 0x40 or above, and they are 0x2F, 0x3F and 0x23.
  std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (std::size_t fragment = target.find('#'); fragment != std::string_view::npos) {
    target = target.substr(0, fragment);
  }
  if (authority.find('@') != std::string_view::npos)
    return std::nullopt;

  const std::optional<UrlAuthority> parts = splitUrlAuthority(authority);
  if (!parts || (parts->hasPort && parts->port.empty()))
    return std::nullopt;
  const std::string_view host = parts->host;
  const std::string_view port = parts->port;
  if (host.empty())
    return std::nullopt;
  for (unsigned char c : host) {
    if (c >= 0x80)
      return std::nullopt;
  }
  address.host = std::string(host);
  address.port = address.secure ? 443 : 80;
  if (!port.empty()) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit, so "80x" is caught by the `end` check; 65536 parses
    // and is caught by the range, before the cast could wrap it to 0.
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      return std::nullopt;
    }
    address.port = static_cast<std::uint16_t>(value);
  }
  if (target.empty() || target.front() != '/')
    address.target += '/';
  appendPercentEncoded(gbkToUtf8(target), address.target);
  return address;
}

// What a blocking connect waits for; shared so that it outlives a cut-short attempt.
struct AttemptOutcome {
  // Set once, by whichever comes first of opening, failing or being cut short; a later opening or
  // failure finds it set and is dropped.
  bool ended = false;
  bool succeeded = false;
  std::string reason;
};

class WebSocketClient::Attempt final : public WebSocketEvents {
 public:
  explicit Attempt(WebSocketClient* client)
      : client_(client), outcome(std::make_shared<AttemptOutcome>()) {}

  void onOpened() override { client_->attemptOpened(this); }
  void onOpenFailed(std::string gbkReason) override {
    client_->attemptFailed(this, std::move(gbkReason));
  }
  void onMessage(WebSocketMessageType messageType, std::string_view utf8) override {
    client_->deliverMessage(messageType, utf8);
  }
  void onClosed() override { client_->attemptClosed(this); }

 private:
  WebSocketClient* client_;

 public:
  // Guarded by the client's mutex_.
  std::shared_ptr<AttemptOutcome> outcome;
  bool open = false;  // connected and not yet reported closed
  // Declared last so that it ends, delivering its last events, before the rest goes.
  std::unique_ptr<WebSocketConnection> connection;
};

struct WebSocketClient::Handlers {
  MessageHandler onMessage;
  EventHandler onConnected, onConnectFailed, onDisconnected;
};

WebSocketClient::WebSocketClient() : handlers_(std::make_shared<Handlers>()) {}

WebSocketClient::~WebSocketClient() {
  close();
  // Filled under the lock but destroyed after it, since ending an attempt can deliver events that
  // take `mutex_`; the client's members are still alive then.
  std::vector<std::unique_ptr<Attempt>> retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
}

void WebSocketClient::init(MessageHandler onMessage, EventHandler onConnected,
                           EventHandler onConnectFailed, EventHandler onDisconnected) {
  auto handlers =
      std::make_shared<Handlers>(Handlers{std::move(onMessage), std::move(onConnected),
                                          std::move(onConnectFailed), std::move(onDisconnected)});
  std::lock_guard lock(handlersMutex_);
  handlers_ = std::move(handlers);
}

bool WebSocketClient::connect(std::string_view gbkAddress, bool blocking, std::string* gbkReason) {
  std::unique_ptr<Attempt> previous;
  std::uint64_t closesBefore = 0;
  {
    std::lock_guard lock(mutex_);
    closesBefore = closes_;
    previous = detachLocked();
  }
  // Waits for the old connection's last events, so they come before those of the new attempt,
  // unless this is the old connection's own thread.
  destroy(std::move(previous));

  std::optional<WebSocketAddress> address = parseWebSocketAddress(gbkAddress);
  auto attempt = std::make_unique<Attempt>(this);
  std::shared_ptr<AttemptOutcome> outcome = attempt->outcome;
  // Started outside the lock: a wss:// connection loads the system's
  // certificates first, and close must not wait for that.
  if (address) {
    attempt->connection = WebSocketConnection::start(std::move(*address), attempt.get());
  } else {
    attempt->connection = std::make_unique<FailedConnection>(
        std::string(kWebSocketInvalidAddress) + addressForReason(gbkAddress), attempt.get());
  }

  std::unique_lock lock(mutex_);
  if (closes_ != closesBefore) {
    // A close came while this call set up its attempt: it ends this one too.
    if (!outcome->ended) {
      outcome->ended = true;
      outcome->reason = kWebSocketCutShort;
    }
    lock.unlock();
    destroy(std::move(attempt));
    if (gbkReason != nullptr)
      *gbkReason = std::string(kWebSocketCutShort);
    return false;
  }
  // Of two racing connects, the later one to get here ends the other's attempt. The detach also
  // resets the status, so the new status is set after it.
  previous = detachLocked();  // a connect that raced with this one
  current_ = std::move(attempt);
  // The attempt may have ended already, before it was registered here.
  status_ = !outcome->ended  ? kWebSocketConnecting
            : current_->open ? kWebSocketConnected
                             : kWebSocketNotConnected;
  if (previous) {
    lock.unlock();
    destroy(std::move(previous));
    lock.lock();
  }
  if (!blocking)
    return true;
  // Tests this call's own outcome, not `current_`, which may hold a different attempt by now; a
  // result that came before the wait returns at once.
  attemptEnded_.wait(lock, [&] { return outcome->ended; });
  if (!outcome->succeeded && gbkReason != nullptr)
    *gbkReason = outcome->reason;
  return outcome->succeeded;
}

void WebSocketClient::close() {
  std::unique_ptr<Attempt> attempt;
  {
    std::lock_guard lock(mutex_);
    // Counted even with no current attempt, since a connect may be setting one up outside the
    // lock.
    ++closes_;
    attempt = detachLocked();
  }
  destroy(std::move(attempt));
}

WebSocketConnectStatus WebSocketClient::getConnectStatus() const {
  return status_.load();
}

std::string WebSocketClient::getMessageText(std::uintptr_t messageHandle) const {
  const RunningMessage& running = runningMessage;
  // A thread with no message handler running has a null client here, so a call from there gives an
  // empty text.
  if (running.client != this || running.handle != messageHandle || messageHandle == 0)
    return {};
  return utf8ToGbk(running.utf8);
}

bool WebSocketClient::sendTextTo(std::string_view gbkText) {
  std::string utf8 = gbkToUtf8(gbkText);
  // Holding the lock keeps another thread from detaching and destroying the connection during
  // sendText, which just queues the frame.
  std::lock_guard lock(mutex_);
  if (status_.load() != kWebSocketConnected || !current_)
    return false;
  current_->connection->sendText(std::move(utf8));
  return true;
}

std::unique_ptr<WebSocketClient::Attempt> WebSocketClient::detachLocked() {
  if (!current_)
    return nullptr;
  // Runs with `mutex_` held. An attempt still connecting is marked ended, which silences its later
  // opening or failure and wakes a blocked connect; one already open keeps `open`, so its closing
  // is still reported.
  AttemptOutcome& outcome = *current_->outcome;
  if (!outcome.ended) {
    outcome.ended = true;
    outcome.reason = kWebSocketCutShort;
    attemptEnded_.notify_all();
  }
  status_ = kWebSocketNotConnected;
  return std::move(current_);
}

void WebSocketClient::destroy(std::unique_ptr<Attempt> attempt) {
  // Outlives the locked block below, so the attempts in it end after `mutex_` is released; their
  // last events take that lock, and waiting for them while holding it would deadlock.
  std::vector<std::unique_ptr<Attempt>> finished;
  {
    std::lock_guard lock(mutex_);
    if (attempt) {
      attempt->connection->shutdown();
      // Destroying it here would make the thread wait for itself.
      if (attempt->connection->onOwnThread()) {
        retired_.push_back(std::move(attempt));
        return;
      }
    }
    // Retired attempts may go now, unless one of them is the calling thread's.
    std::vector<std::unique_ptr<Attempt>> kept;
    for (auto& retired : retired_) {
      (retired->connection->onOwnThread() ? kept : finished).push_back(std::move(retired));
    }
    retired_.swap(kept);
  }
  finished.push_back(std::move(attempt));
}

void WebSocketClient::attemptOpened(Attempt* attempt) {
  {
    std::lock_guard lock(mutex_);
    AttemptOutcome& outcome = *attempt->outcome;
    if (outcome.ended)
      return;  // cut short: the connection is already ending
    outcome.ended = true;
    outcome.succeeded = true;
    attempt->open = true;
    // False while connect has not registered the attempt yet; connect then works out the status
    // from `ended` and `open`.
    if (current_.get() == attempt)
      status_ = kWebSocketConnected;
    attemptEnded_.notify_all();
  }
  // Outside the lock, so the handler may call connect, close or sendTextTo, which lock `mutex_`.
  runHandler(&Handlers::onConnected);
}

void WebSocketClient::attemptFailed(Attempt* attempt, std::string gbkReason) {
  {
    std::lock_guard lock(mutex_);
    AttemptOutcome& outcome = *attempt->outcome;
    if (outcome.ended)
      return;
    outcome.ended = true;
    outcome.reason = std::move(gbkReason);
    if (current_.get() == attempt)
      status_ = kWebSocketNotConnected;
    attemptEnded_.notify_all();
  }
  runHandler(&Handlers::onConnectFailed);
}

void WebSocketClient::attemptClosed(Attempt* attempt) {
  {
    std::lock_guard lock(mutex_);
    // `open` is set when the opening is accepted, so an attempt cut short before that runs no
    // disconnected handler.
    if (!attempt->open)
      return;
    attempt->open = false;
    // A detached attempt must not overwrite the status of its successor.
    if (current_.get() == attempt)
      status_ = kWebSocketNotConnected;
  }
  runHandler(&Handlers::onDisconnected);
}

void WebSocketClient::deliverMessage(WebSocketMessageType messageType, std::string_view utf8) {
  // This copy keeps the handler set alive if init replaces it during the call.
  std::shared_ptr<const Handlers> handlers = currentHandlers();
  if (!handlers->onMessage)
    return;
  std::uintptr_t handle = ++lastMessageHandle;
  RunningMessage previous = runningMessage;
  runningMessage = RunningMessage{this, handle, utf8};
  handlers->onMessage(messageType, handle);
  runningMessage = previous;
}

void WebSocketClient::runHandler(EventHandler Handlers::*which) {
  std::shared_ptr<const Handlers> handlers = currentHandlers();
  if (const EventHandler& handler = (*handlers).*which)
    handler();
}

std::shared_ptr<const WebSocketClient::Handlers> WebSocketClient::currentHandlers() const {
  std::lock_guard lock(handlersMutex_);
  return handlers_;
}

}  // namespace vantor::platform
