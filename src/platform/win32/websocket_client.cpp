// The WebSocket connection on the WinHTTP WebSocket API, in synchronous mode.
// Each connection has two threads: its network thread connects and then
// receives; its writer thread sends the queued frames and the close frame, so
// that a send never waits behind a receive or a caller behind a send.
//
// A synchronous handshake cannot be relied on to end: Wine neither cancels it
// when its handle is closed nor applies the receive time-out to it. So the
// handshake runs on a dialing thread of its own, which the network thread
// waits for until the deadline or a shutdown and otherwise leaves behind; a
// dialing thread left behind cleans up after itself when its call returns.
#include "platform/websocket_client.h"
#include "platform/websocket_client_testing.h"

#include <windows.h>
#include <winhttp.h>

#include <deque>
#include <utility>

#include "platform/codec.h"

namespace vantor::platform {
namespace {

constexpr DWORD kTimeoutMs = WebSocketConnection::kConnectTimeoutSeconds * 1000;
constexpr DWORD kCloseTimeoutMs = 3000;
constexpr DWORD kReceiveChunk = 64 * 1024;
constexpr USHORT kCloseNormal = 1000;
constexpr USHORT kCloseTooBig = 1009;

const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Readable texts of the common causes: WinHTTP's own messages are often
// missing (Wine has none), which left a reason holding only the number.
std::string_view knownErrorText(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "服务器拒绝连接或无法到达";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "连接被中断";
    case ERROR_WINHTTP_TIMEOUT:
      return "操作超时";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "无法解析服务器名称";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return "服务器证书已过期或尚未生效";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return "服务器证书与主机名不符";
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return "服务器证书的颁发机构不受信任";
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return "服务器证书已被吊销";
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "服务器证书无效";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "安全通道失败";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "服务器的响应无效";
    default:
      return {};
  }
}

// "<text> (<code>)" for a WinHTTP or system error.
std::string errorText(DWORD error) {
  if (std::string_view known = knownErrorText(error); !known.empty())
    return std::string(known) + " (" + std::to_string(error) + ")";
  wchar_t* buffer = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE;
  DWORD length = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), error, 0,
                                reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) {
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' ' || buffer[length - 1] == L'.')) {
      --length;
    }
    text = utf16ToCodePage(std::u16string_view(reinterpret_cast<char16_t*>(buffer), length));
    text += ' ';
  }
  if (buffer != nullptr)
    LocalFree(buffer);
  return text + "(" + std::to_string(error) + ")";
}

std::string_view sendFailurePrefix(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return kWebSocketResolveFailed;
    case ERROR_WINHTTP_TIMEOUT:
      return kWebSocketTimedOut;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return kWebSocketTlsFailed;
    default:
      return kWebSocketConnectFailed;
  }
}

// Owns one HINTERNET.
class Handle {
 public:
  explicit Handle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr)
      WinHttpCloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  HINTERNET release() { return std::exchange(handle_, nullptr); }
  void reset(HINTERNET handle) {
    if (handle_ != nullptr)
      WinHttpCloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HINTERNET handle_;
};

class WinHttpConnection final : public WebSocketConnection {
 public:
  WinHttpConnection(WebSocketAddress address, WebSocketEvents* events)
      : address_(std::move(address)), events_(events), thread_([this] { run(); }) {}

  ~WinHttpConnection() override {
    shutdown();
    thread_.join();
  }

  void sendText(std::string utf8) override {
    std::lock_guard lock(mutex_);
    if (shutdown_ || ended_)
      return;
    outgoing_.push_back(std::move(utf8));
    wake_.notify_all();
  }

  void shutdown() override {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    wake_.notify_all();
  }

  bool onOwnThread() const override {
    std::thread::id self = std::this_thread::get_id();
    return self == thread_.get_id() || self == writerId_.load();
  }

 private:
  // What the network thread and a dialing thread share.
  struct Dial {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    std::string failure;  // empty when the upgrade succeeded
    // The WebSocket needs its session and connection open until it is closed.
    Handle session, connection;
    HINTERNET socket = nullptr;
  };

  void run() {
    auto dial = std::make_shared<Dial>();
    std::thread([dial, address = address_] { dialOn(*dial, address); }).detach();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    bool timedOut = false;
    {
      std::unique_lock dialLock(dial->mutex);
      while (!dial->done) {
        if (shutdownRequested())
          break;
        if (std::chrono::steady_clock::now() >= deadline) {
          timedOut = true;
          break;
        }
        dial->finished.wait_for(dialLock, std::chrono::milliseconds(20));
      }
      if (!dial->done || shutdownRequested()) {
        dial->abandoned = true;  // the dialing thread closes what it opened
        dialLock.unlock();
        return events_->onOpenFailed(timedOut ? std::string(kWebSocketTimedOut) +
                                                    std::to_string(kConnectTimeoutSeconds) + " s"
                                              : std::string(kWebSocketCutShort));
      }
    }
    if (!dial->failure.empty())
      return events_->onOpenFailed(std::move(dial->failure));
    socket_ = dial->socket;
    dial_ = dial;
    events_->onOpened();
    std::thread writer([this] { writeLoop(); });
    receiveLoop();
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      wake_.notify_all();
    }
    writer.join();
    WinHttpCloseHandle(socket_);
    events_->onClosed();
  }

  bool shutdownRequested() {
    std::lock_guard lock(mutex_);
    return shutdown_;
  }

  // The dialing thread: opens the WebSocket and hands it over, or closes it
  // again when nobody waits for it any more.
  static void dialOn(Dial& dial, const WebSocketAddress& address) {
    std::string failure;
    Handle session, connection;
    HINTERNET socket = upgrade(address, session, connection, failure);
    std::lock_guard lock(dial.mutex);
    if (dial.abandoned) {
      if (socket != nullptr)
        WinHttpCloseHandle(socket);
      return;
    }
    dial.failure = std::move(failure);
    dial.socket = socket;
    dial.session.reset(session.release());
    dial.connection.reset(connection.release());
    dial.done = true;
    dial.finished.notify_all();
  }

  // Opens the session and connection and upgrades a request to a WebSocket;
  // returns its handle, or null with the reason in `failure`.
  static HINTERNET upgrade(const WebSocketAddress& address, Handle& session, Handle& connection,
                           std::string& failure) {
    auto fail = [&](std::string_view prefix, DWORD error) {
      failure = std::string(prefix) + errorText(error);
      return nullptr;
    };
    session.reset(WinHttpOpen(L"Vantor", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.get() == nullptr)
      return fail(kWebSocketConnectFailed, GetLastError());
    WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
    std::u16string host = codePageToUtf16(address.host);
    connection.reset(WinHttpConnect(session.get(), wide(host), address.port, 0));
    if (connection.get() == nullptr)
      return fail(kWebSocketConnectFailed, GetLastError());
    std::u16string target = codePageToUtf16(address.target);
    Handle request(WinHttpOpenRequest(connection.get(), L"GET", wide(target), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (request.get() == nullptr)
      return fail(kWebSocketConnectFailed, GetLastError());
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
      return fail(kWebSocketConnectFailed, GetLastError());
    }
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      DWORD error = GetLastError();
      return fail(sendFailurePrefix(error), error);
    }
    if (!WinHttpReceiveResponse(request.get(), nullptr)) {
      DWORD error = GetLastError();
      return fail(error == ERROR_WINHTTP_TIMEOUT ? kWebSocketTimedOut : kWebSocketHandshakeFailed,
                  error);
    }
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return fail(kWebSocketHandshakeFailed, GetLastError());
    }
    if (status != 101) {
      failure = std::string(kWebSocketHandshakeFailed) + "HTTP " + std::to_string(status);
      return nullptr;
    }
    HINTERNET socket = WinHttpWebSocketCompleteUpgrade(request.get(), 0);
    if (socket == nullptr)
      return fail(kWebSocketHandshakeFailed, GetLastError());
    return socket;
  }

  void receiveLoop() {
    std::string message;
    std::string chunk(kReceiveChunk, '\0');
    for (;;) {
      DWORD read = 0;
      WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
      DWORD error = WinHttpWebSocketReceive(socket_, chunk.data(), kReceiveChunk, &read, &type);
      if (error != NO_ERROR || type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE)
        return;
      if (message.size() + read > kMaxMessageBytes) {
        std::lock_guard lock(mutex_);
        closeCode_ = kCloseTooBig;
        return;
      }
      message.append(chunk.data(), read);
      if (type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
          type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE) {
        events_->onMessage(type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE
                               ? kWebSocketTextMessage
                               : kWebSocketBinaryMessage,
                           message);
        message.clear();
      }
    }
  }

  // Sends queued frames until the connection ends or is shut down, then the
  // close frame; when the server does not answer it in time, cuts the
  // connection so that the receive loop ends.
  void writeLoop() {
    writerId_ = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return shutdown_ || ended_ || !outgoing_.empty(); });
      if (shutdown_ || ended_)
        break;
      std::string frame = std::move(outgoing_.front());
      outgoing_.pop_front();
      lock.unlock();
      DWORD error = WinHttpWebSocketSend(socket_, WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                                         frame.data(), static_cast<DWORD>(frame.size()));
      lock.lock();
      if (error != NO_ERROR)
        break;
    }
    outgoing_.clear();
    USHORT code = closeCode_;
    lock.unlock();
    WinHttpWebSocketShutdown(socket_, code, nullptr, 0);
    lock.lock();
    if (!wake_.wait_for(lock, std::chrono::milliseconds(kCloseTimeoutMs), [&] { return ended_; })) {
      // The receive loop is still waiting for the server: cancel it.
      WinHttpWebSocketClose(socket_, code, nullptr, 0);
    }
  }

  WebSocketAddress address_;
  WebSocketEvents* events_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool shutdown_ = false;
  bool ended_ = false;
  USHORT closeCode_ = kCloseNormal;
  HINTERNET socket_ = nullptr;  // set before the writer starts, closed after it ends
  std::deque<std::string> outgoing_;
  std::atomic<std::thread::id> writerId_{};
  std::shared_ptr<Dial> dial_;  // keeps the session and connection open while the socket is
  std::thread thread_;
};

}  // namespace

std::unique_ptr<WebSocketConnection> WebSocketConnection::start(WebSocketAddress address,
                                                                WebSocketEvents* events) {
  return std::make_unique<WinHttpConnection>(std::move(address), events);
}

// WinHTTP looks names up itself, within the session's resolve time-out.
bool replaceWebSocketNameLookup(WebSocketNameLookup) {
  return false;
}

// WinHTTP checks certificates against the system's store, which a test does not change.
bool trustWebSocketCertificateAuthority(std::string_view) {
  return false;
}

}  // namespace vantor::platform
