// The HTTP transport on the WinHTTP C API: one WinHTTP session per
// HttpSession (its connections stay between requests), the system's proxy
// settings unless a proxy is named, certificate checks as WinHTTP has them.
// WinHTTP's own redirect handling is off: the common code follows redirects.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cwchar>
#include <string_view>

#include "platform/codec.h"
#include "platform/http_exchange.h"
#include "platform/http_transport.h"
#include "platform/http_transport_testing.h"

namespace vantor::platform {

struct HttpSession::Native {
  HINTERNET session = nullptr;
  // A named proxy is a session's setting (WinHttpOpen), which every WinHTTP
  // honours; the session for the last proxy used is kept for the next request.
  HINTERNET proxySession = nullptr;
  std::string proxy;
};

namespace {

class WinHttpHandle {
 public:
  explicit WinHttpHandle(HINTERNET handle) : handle_(handle) {}
  ~WinHttpHandle() { close(); }
  WinHttpHandle(const WinHttpHandle&) = delete;
  WinHttpHandle& operator=(const WinHttpHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  void close() {
    if (handle_ != nullptr) {
      WinHttpCloseHandle(handle_);
    }
  }
  HINTERNET handle_;
};

std::wstring wide(std::string_view gbk) {
  std::u16string units = codePageToUtf16(gbk);
  return std::wstring(units.begin(), units.end());
}

// WinHTTP hands header bytes over widened one by one (or, for a server that
// sent text in the system code page, as characters of it).
std::string narrow(std::wstring_view text) {
  bool bytesOnly = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x100; });
  if (bytesOnly) {
    return std::string(text.begin(), text.end());
  }
  return utf16ToCodePage(std::u16string(text.begin(), text.end()));
}

bool setCredentials(HINTERNET request, const HttpTransportRequest& transport) {
  std::wstring user = wide(transport.user);
  std::wstring password = wide(transport.password);
  const bool forProxy = transport.credentialTarget == HttpCredentialTarget::kProxy;
  DWORD userOption = forProxy ? WINHTTP_OPTION_PROXY_USERNAME : WINHTTP_OPTION_USERNAME;
  DWORD passwordOption = forProxy ? WINHTTP_OPTION_PROXY_PASSWORD : WINHTTP_OPTION_PASSWORD;
  return WinHttpSetOption(request, userOption, user.data(), static_cast<DWORD>(user.size())) &&
         WinHttpSetOption(request, passwordOption, password.data(),
                          static_cast<DWORD>(password.size()));
}

// Answers a 401 or 407 challenge with the request's credentials, once.
bool answerChallenge(HINTERNET request, const HttpTransportRequest& transport) {
  DWORD supported = 0;
  DWORD first = 0;
  DWORD target = 0;
  if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target)) {
    return false;
  }
  DWORD scheme = 0;
  for (DWORD candidate : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                          WINHTTP_AUTH_SCHEME_DIGEST, WINHTTP_AUTH_SCHEME_BASIC}) {
    if ((supported & candidate) != 0) {
      scheme = candidate;
      break;
    }
  }
  std::wstring user = wide(transport.user);
  std::wstring password = wide(transport.password);
  return scheme != 0 &&
         WinHttpSetCredentials(request, target, scheme, user.c_str(), password.c_str(), nullptr);
}

bool sendAndReceive(HINTERNET request, const HttpTransportRequest& transport) {
  void* body =
      transport.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(transport.body.data());
  DWORD length = static_cast<DWORD>(transport.body.size());
  return WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, length, length, 0) &&
         WinHttpReceiveResponse(request, nullptr);
}

int queryStatus(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return static_cast<int>(status);
}

// The header lines of the response, without the status line and the blank end line.
std::string queryHeaderLines(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                      WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  if (size == 0) {
    return {};
  }
  std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bufferSize = static_cast<DWORD>(raw.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                           raw.data(), &bufferSize, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  raw.resize(wcsnlen(raw.data(), bufferSize / sizeof(wchar_t)));
  std::string text = narrow(raw);
  // Wine ends the raw text early after a non-ASCII byte, losing the rest of
  // that line and every later one: a line that is not whole is not kept.
  if (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0) {
    size_t lastLineEnd = text.rfind("\r\n");
    text.erase(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 2);
  }
  size_t firstLineEnd = text.find("\r\n");
  text.erase(0, firstLineEnd == std::string::npos ? text.size() : firstLineEnd + 2);
  while (text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0) {
    text.erase(text.size() - 2);
  }
  if (text == "\r\n") {
    text.clear();
  }
  return text;
}

// The request's per-phase time-outs, each cut to what is left of its deadline
// before every blocking call: WinHTTP has no limit on a whole request, and
// Wine does not cancel a waiting call when its handle is closed.
class Timeouts {
 public:
  explicit Timeouts(const HttpTransportRequest& transport)
      : hasDeadline_(transport.deadlineMs > 0),
        deadline_(std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(std::max(0, transport.deadlineMs))) {
    if (transport.timeoutMs != kHttpClientTimeouts) {
      resolveMs_ = connectMs_ = phaseMs_ = std::max(1, transport.timeoutMs);
    }
  }

  // Applies them to `request`; false when the deadline has passed or WinHTTP refuses.
  bool apply(HINTERNET request) const {
    int left = INT_MAX;
    if (hasDeadline_) {
      auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      if (remaining.count() <= 0) {
        return false;
      }
      left = static_cast<int>(std::min<long long>(remaining.count(), INT_MAX));
    }
    int resolveMs = resolveMs_ == 0 ? (hasDeadline_ ? left : 0) : std::min(resolveMs_, left);
    int connectMs = std::min(connectMs_, left);
    int ms = std::min(phaseMs_, left);
    DWORD responseMs = static_cast<DWORD>(ms);
    // Waiting for the response's head counts as receiving, as for the request object.
    return WinHttpSetTimeouts(request, resolveMs, connectMs, ms, ms) &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs,
                            sizeof(responseMs));
  }

 private:
  // The client's own time-outs (kHttpClientTimeouts), set explicitly too:
  // Wine applies none to a request that has no time-outs of its own.
  int resolveMs_ = 0;  // no limit
  int connectMs_ = 60000;
  int phaseMs_ = 30000;
  bool hasDeadline_;
  std::chrono::steady_clock::time_point deadline_;
};

bool readBody(HINTERNET request, size_t maxBodyBytes, size_t stopAfterBytes,
              const Timeouts& timeouts, std::string& body) {
  // A declared length above the cap ends the request before any body arrives;
  // one within it is reserved at once.
  wchar_t lengthText[32] = {};
  DWORD textSize = sizeof(lengthText);
  if (maxBodyBytes != 0 &&
      WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                          lengthText, &textSize, WINHTTP_NO_HEADER_INDEX)) {
    if (wcstoull(lengthText, nullptr, 10) > maxBodyBytes) {
      return false;
    }
    reserveDeclaredBody(body, "Content-Length: " + narrow(lengthText), maxBodyBytes);
  }
  char buffer[16384];
  for (;;) {
    // Only what has arrived is read, so that each call returns soon enough
    // for the deadline to be checked (a read can wait to fill its buffer).
    DWORD available = 0;
    if (!timeouts.apply(request) || !WinHttpQueryDataAvailable(request, &available)) {
      return false;
    }
    DWORD read = 0;
    DWORD wanted = std::clamp<DWORD>(available, 1, sizeof(buffer));
    if (!WinHttpReadData(request, buffer, wanted, &read)) {
      return false;
    }
    if (read == 0) {
      return true;
    }
    if (!appendBodyBytes(body, std::string_view(buffer, read), maxBodyBytes)) {
      return false;
    }
    if (stopAfterBytes != 0 && body.size() >= stopAfterBytes) {
      return true;  // closing the request handle drops the rest
    }
  }
}

constexpr wchar_t kUserAgent[] = L"Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";

// Returns the session to send `transport` on, or null when it cannot be made.
HINTERNET sessionFor(HttpSession::Native& native, const HttpTransportRequest& transport) {
  if (transport.proxy.empty()) {
    return native.session;
  }
  if (native.proxySession == nullptr || native.proxy != transport.proxy) {
    if (native.proxySession != nullptr) {
      WinHttpCloseHandle(native.proxySession);
    }
    std::wstring proxy = wide(transport.proxy);
    native.proxySession = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    native.proxy = native.proxySession != nullptr ? transport.proxy : std::string();
  }
  return native.proxySession;
}

}  // namespace

HttpSession::HttpSession() : native_(std::make_unique<Native>()) {
  native_->session = WinHttpOpen(L"Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)",
                                 WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0);
}

HttpSession::~HttpSession() {
  if (native_->session != nullptr) {
    WinHttpCloseHandle(native_->session);
  }
  if (native_->proxySession != nullptr) {
    WinHttpCloseHandle(native_->proxySession);
  }
}

bool HttpSession::valid() const {
  return native_->session != nullptr;
}

HttpTransportResponse exchangeHttpOnce(HttpSession::Native& session,
                                       const HttpTransportRequest& transport, const HttpUrl& url) {
  HINTERNET client = sessionFor(session, transport);
  if (client == nullptr) {
    return {};
  }
  WinHttpHandle connection(
      WinHttpConnect(client, wide(url.host).c_str(), static_cast<INTERNET_PORT>(url.port), 0));
  if (connection.get() == nullptr) {
    return {};
  }
  WinHttpHandle request(WinHttpOpenRequest(
      connection.get(), wide(transport.method).c_str(), wide(url.target).c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, url.secure ? WINHTTP_FLAG_SECURE : 0));
  if (request.get() == nullptr) {
    return {};
  }
  HINTERNET handle = request.get();
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(handle, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects,
                        sizeof(noRedirects))) {
    return {};
  }
  const Timeouts timeouts(transport);
  if (!timeouts.apply(handle)) {
    return {};
  }
  if (!transport.user.empty() && !setCredentials(handle, transport)) {
    return {};
  }
  for (const auto& [name, value] : transport.headers) {
    if (name.empty() || value.empty()) {
      continue;
    }
    std::wstring line = wide(name + ": " + value);
    // A header the client refuses is left out, as the request object does.
    WinHttpAddRequestHeaders(handle, line.c_str(), static_cast<DWORD>(line.size()),
                             WINHTTP_ADDREQ_FLAG_ADD);
  }
  if (!sendAndReceive(handle, transport)) {
    return {};
  }
  int status = queryStatus(handle);
  bool challenged =
      transport.credentialTarget == HttpCredentialTarget::kProxy ? status == 407 : status == 401;
  if (challenged && !transport.user.empty() && answerChallenge(handle, transport)) {
    if (!timeouts.apply(handle) || !sendAndReceive(handle, transport)) {
      return {};
    }
    status = queryStatus(handle);
  }
  HttpTransportResponse response;
  response.status = status;
  response.headers = queryHeaderLines(handle);
  if (transport.method != "HEAD" &&
      !readBody(handle, transport.maxBodyBytes, transport.stopAfterBodyBytes, timeouts,
                response.body)) {
    return {};
  }
  response.complete = true;
  return response;
}

bool setHttpTestCertificateAuthority(const std::string&) {
  return false;
}

}  // namespace vantor::platform
