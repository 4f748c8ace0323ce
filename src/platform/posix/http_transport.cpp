// The HTTP transport on libcurl: one easy handle per session, reset before
// every exchange so that no setting of an earlier request leaks into the next
// one while the connection cache stays.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/ascii.h"
#include "platform/http_exchange.h"
#include "platform/http_transport.h"
#include "platform/http_transport_testing.h"
#include "platform/http_url.h"

namespace vantor::platform {

struct HttpSession::Native {
  CURL* easy = nullptr;
};

namespace {

// The client's own time-outs (kHttpClientTimeouts), as the Windows client has them.
constexpr long kClientConnectTimeoutMs = 60000;
constexpr long kClientReceiveTimeoutSeconds = 30;

void initializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex& authorityMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& testAuthorityPath() {
  static std::string path;
  return path;
}

struct CurlList {
  curl_slist* head = nullptr;
  CurlList() = default;
  CurlList(const CurlList&) = delete;
  CurlList& operator=(const CurlList&) = delete;
  ~CurlList() { curl_slist_free_all(head); }
  bool append(const std::string& line) {
    curl_slist* grown = curl_slist_append(head, line.c_str());
    if (grown == nullptr) {
      return false;
    }
    head = grown;
    return true;
  }
};

using Clock = std::chrono::steady_clock;

struct Received {
  std::string headers;
  std::string body;
  size_t maxBodyBytes = 0;
  size_t stopAfterBodyBytes = 0;
  bool stoppedEarly = false;  // the transfer was ended on purpose at stopAfterBodyBytes
  size_t reserveCap = 0;      // a declared length up to this is reserved at once
  bool headEnded = false;     // a response's blank end line has passed
  // The receive (and send) time-out counts from the last byte that moved,
  // from the moment the connection stands.
  long stallMs = 0;
  bool connected = false;
  Clock::time_point lastProgress;
  curl_off_t downloaded = 0;
  curl_off_t uploaded = 0;
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  received->lastProgress = Clock::now();
  std::string_view line(data, size * count);
  // A status line starts a response (an interim 1xx one or a proxy's tunnel
  // answer before the real one): only the last response's lines are kept.
  if (line.substr(0, 5) == "HTTP/") {
    received->headers.clear();
    received->headEnded = false;
    return size * count;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  if (line.empty()) {
    received->headEnded = true;
    return size * count;
  }
  // Trailers after a chunked body are not response headers (WinHTTP drops them too).
  if (!received->headEnded) {
    received->headers.append(line);
    received->headers.append("\r\n");
    reserveDeclaredBody(received->body, line, received->reserveCap);
  }
  return size * count;
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  received->lastProgress = Clock::now();
  size_t length = size * count;
  if (!appendBodyBytes(received->body, std::string_view(data, length), received->maxBodyBytes)) {
    return 0;  // aborts the transfer
  }
  if (received->stopAfterBodyBytes != 0 && received->body.size() >= received->stopAfterBodyBytes) {
    received->stoppedEarly = true;
    return 0;
  }
  return length;
}

int onConnected(void* user, char*, char*, int, int) {
  auto* received = static_cast<Received*>(user);
  received->connected = true;
  received->lastProgress = Clock::now();
  return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* received = static_cast<Received*>(user);
  Clock::time_point now = Clock::now();
  if (downloaded != received->downloaded || uploaded != received->uploaded) {
    received->downloaded = downloaded;
    received->uploaded = uploaded;
    received->lastProgress = now;
  }
  bool stalled = received->connected &&
                 now - received->lastProgress >= std::chrono::milliseconds(received->stallMs);
  return stalled ? 1 : 0;  // non-zero aborts the transfer
}

bool hasHeader(const HttpTransportRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(), [name](const auto& header) {
    return equalIgnoringAsciiCase(header.first, name);
  });
}

// Applies every setting; false when libcurl refuses one, and then nothing is sent.
bool configure(CURL* easy, const HttpTransportRequest& request, CurlList& headerList,
               Received& received) {
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1));
  set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  {
    std::lock_guard<std::mutex> lock(authorityMutex());
    if (!testAuthorityPath().empty()) {
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, testAuthorityPath().c_str()));
      set(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
    } else if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != 0) {
      // libcurl's built-in bundle path would hide OpenSSL's own variable.
      set(curl_easy_setopt(easy, CURLOPT_CAINFO, file));
    }
  }
  if (request.method == "HEAD") {
    set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
  } else {
    set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
  }
  bool bodyMethod =
      request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (!request.body.empty() || bodyMethod) {
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size())));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()));
  }

  for (const auto& [name, value] : request.headers) {
    if (!name.empty() && !value.empty()) {
      ok = ok && headerList.append(name + ": " + value);
    }
  }
  // libcurl's own additions that the Windows client does not make.
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    if (!hasHeader(request, own)) {
      ok = ok && headerList.append(std::string(own) + ":");
    }
  }
  set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.head));

  if (!request.proxy.empty()) {
    set(curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str()));
  }
  if (!request.user.empty()) {
    if (request.credentialTarget == HttpCredentialTarget::kProxy) {
      set(curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.user.c_str()));
      set(curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.password.c_str()));
      set(curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY));
    } else {
      set(curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str()));
      set(curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str()));
      set(curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY));
    }
  }

  long connectMs = kClientConnectTimeoutMs;
  received.stallMs = kClientReceiveTimeoutSeconds * 1000L;
  if (request.timeoutMs != kHttpClientTimeouts) {
    connectMs = std::max(1, request.timeoutMs);
    received.stallMs = connectMs;
  }
  set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs));
  if (request.deadlineMs > 0) {
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadlineMs)));
  }
  received.lastProgress = Clock::now();
  set(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected));
  set(curl_easy_setopt(easy, CURLOPT_PREREQDATA, &received));
  set(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress));
  set(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &received));
  set(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));

  received.maxBodyBytes = request.maxBodyBytes;
  received.stopAfterBodyBytes = request.stopAfterBodyBytes;
  received.reserveCap = request.method == "HEAD" ? 0 : request.maxBodyBytes;
  if (request.maxBodyBytes != 0 && request.method != "HEAD") {
    // A declared length above the cap ends the request before any body arrives.
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes)));
  }
  set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine));
  set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &received));
  set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes));
  set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received));
  return ok;
}

}  // namespace

HttpSession::HttpSession() : native_(std::make_unique<Native>()) {
  initializeCurlOnce();
  native_->easy = curl_easy_init();
}

HttpSession::~HttpSession() {
  if (native_->easy != nullptr) {
    curl_easy_cleanup(native_->easy);
  }
}

bool HttpSession::valid() const {
  return native_->easy != nullptr;
}

HttpTransportResponse exchangeHttpOnce(HttpSession::Native& session,
                                       const HttpTransportRequest& request, const HttpUrl&) {
  curl_easy_reset(session.easy);
  CurlList headerList;
  Received received;
  bool configured = configure(session.easy, request, headerList, received);
  HttpTransportResponse response;
  const CURLcode result = configured ? curl_easy_perform(session.easy) : CURLE_FAILED_INIT;
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && received.stoppedEarly)) {
    long status = 0;
    curl_easy_getinfo(session.easy, CURLINFO_RESPONSE_CODE, &status);
    response.complete = true;
    response.status = static_cast<int>(status);
    response.headers = std::move(received.headers);
    response.body = std::move(received.body);
  }
  // The handle must not keep pointers into this call's header list and texts.
  curl_easy_reset(session.easy);
  return response;
}

bool setHttpTestCertificateAuthority(const std::string& path) {
  std::lock_guard<std::mutex> lock(authorityMutex());
  testAuthorityPath() = path;
  return true;
}

}  // namespace vantor::platform
