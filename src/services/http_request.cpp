/*
 * Turns a set of options into one transport request, sends it, and returns the body, with status,
 * headers and cookies going out through optional pointers. Header text is built first, from the
 * caller's lines plus the defaults they lack. The cookies are set before those lines, so a Cookie
 * line in the text replaces them, and the body comes last because its encoding depends on the
 * final Content-Type. Afterwards the response's cookies may be merged into the caller's cookie
 * text, ready for a next request.
 */
#include "services/http_request.h"

#include <array>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "services/http_cookies.h"
#include "services/http_headers.h"
#include "services/http_text_lists.h"
#include "services/text_find.h"
#include "services/text_replace.h"

namespace vantor::services {
namespace {

// Indexed by method number, so the order must agree with the HttpMethodNumber constants.
constexpr std::array<std::string_view, 9> kMethodNames = {
    "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT", "PATCH"};
constexpr int kDefaultTimeoutMs = 15000;
constexpr std::string_view kLineBreak = "\r\n";

// A header added when the text so far does not contain `searched`, in any letter case.
// `followedByUrl` appends the request's URL to the line, and `postOnly` limits it to POST.
struct DefaultHeader {
  std::string_view searched;
  std::string_view line;
  bool followedByUrl;
  bool postOnly;
};

// Sites that sniff the client see the browser the plugin has always presented.
constexpr std::array<DefaultHeader, 5> kDefaultHeaders = {{
    {"Accept:", "Accept: */*", false, false},
    {"Referer:", "Referer: ", true, false},
    {"Accept-Language:", "Accept-Language: zh-cn", false, false},
    {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", false, false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", false, true},
}};

bool containsNoCase(std::string_view text, std::string_view sought) {
  return findText(text, sought, 1, true) != kNotFound;
}

std::string_view methodName(HttpRequestForm form, int method) {
  // PATCH is open to the host adapter form only; in other forms its number falls back to GET, as
  // any number out of range does.
  int last =
      form == HttpRequestForm::kHostAdapter ? HttpMethodNumber::kPatch : HttpMethodNumber::kConnect;
  return method >= 0 && method <= last ? kMethodNames[static_cast<size_t>(method)]
                                       : kMethodNames[HttpMethodNumber::kGet];
}

int timeoutMs(int seconds) {
  // -1 leaves the timeouts to the HTTP client, while 0 and the other negative values give the
  // default of 15000 ms.
  if (seconds == -1) {
    return platform::kHttpClientTimeouts;
  }
  if (seconds < 1) {
    return kDefaultTimeoutMs;
  }
  // Compared before multiplying, so the product cannot overflow: 2147483 seconds gives 2147483000
  // ms, and 2147484 gives INT_MAX.
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

std::string headerText(const std::string& url, const HttpRequestOptions& options, int method) {
  std::string text = options.extraHeaders;
  if (options.defaultHeaders) {
    for (const DefaultHeader& header : kDefaultHeaders) {
      if ((!header.postOnly || method == HttpMethodNumber::kPost) &&
          !containsNoCase(text, header.searched)) {
        // Without extra headers the text then begins with an empty line, which
        // normalizeHeaderNames drops and addHeaderLines skips.
        text += kLineBreak;
        text += header.line;
        if (header.followedByUrl) {
          text += url;
        }
      }
    }
  }
  return options.normalizeHeaderNames ? normalizeHeaderNames(text) : text;
}

// Sets `name` to `value`, in place when the request already has it.
void setHeader(platform::HttpTransportRequest& request, std::string name, std::string value) {
  for (auto& header : request.headers) {
    // Equal length together with containment means the names are equal apart from letter case.
    if (header.first.size() == name.size() && containsNoCase(header.first, name)) {
      header.second = std::move(value);
      return;
    }
  }
  request.headers.emplace_back(std::move(name), std::move(value));
}

void addHeaderLines(platform::HttpTransportRequest& request, std::string_view text) {
  if (findText(text, kLineBreak) == kNotFound) {
    if (!text.empty()) {
      setHeader(request, headerName(text), headerValue(text));
    }
    return;
  }
  for (const std::string& line : splitAtDelimiter(text, kLineBreak)) {
    if (line.empty()) {
      continue;
    }
    std::string name = headerName(line);
    std::string value = headerValue(line);
    // The client keeps its connections alive itself.
    if (name == "Connection" && value == "keep-alive") {
      continue;
    }
    setHeader(request, std::move(name), std::move(value));
  }
}

// A text body goes out as UTF-8 when the request says so (the relay server's
// JSON does), else as the plugin's GBK bytes.
std::string textBody(const platform::HttpTransportRequest& request, const std::string& text) {
  for (const auto& [name, value] : request.headers) {
    // 12 is the length of "Content-Type", so longer names that merely contain it do not match.
    if (name.size() == 12 && containsNoCase(name, "Content-Type") &&
        containsNoCase(value, "charset=utf-8")) {
      return platform::gbkToUtf8(text);
    }
  }
  return text;
}

}  // namespace

std::string httpRequest(const std::string& url, const HttpRequestOptions& options) {
  // Declared at function level so that a session made here lasts until the response has been read;
  // a caller's session is only borrowed.
  std::optional<platform::HttpSession> ownSession;
  platform::HttpSession* session = options.session;
  if (session == nullptr) {
    session = &ownSession.emplace();
  }
  // Leaves before any output pointer is written, so the caller's status, headers and cookies keep
  // their old values.
  if (!session->valid()) {
    return {};
  }

  int method = options.method;
  platform::HttpTransportRequest request;
  request.method = std::string(methodName(options.form, method));
  if (request.method == kMethodNames[HttpMethodNumber::kGet]) {
    method = HttpMethodNumber::kGet;
  }
  request.url = url;
  request.timeoutMs = timeoutMs(options.timeoutSeconds);
  request.proxy = options.proxy;
  request.followRedirects = !options.noRedirects;
  std::string headers = headerText(url, options, method);

  // An unknown credential target is a set-up step the client refuses: the
  // request is not sent with other credentials.
  bool setUpFailed = false;
  // Credentials count only together with a proxy; a user name without one is ignored, and its
  // target is not checked.
  if (!options.proxy.empty() && !options.proxyUser.empty()) {
    setUpFailed = options.credentialTarget != HttpCredentialNumber::kServer &&
                  options.credentialTarget != HttpCredentialNumber::kProxy;
    request.user = options.proxyUser;
    request.password = options.proxyPassword;
    request.credentialTarget = options.credentialTarget == HttpCredentialNumber::kProxy
                                   ? platform::HttpCredentialTarget::kProxy
                                   : platform::HttpCredentialTarget::kServer;
  }
  if (options.requestCookies != nullptr) {
    std::string& cookies = *options.requestCookies;
    if (!cookies.empty() && containsNoCase(cookies, "Cookie:")) {
      // Changes the caller's own text, so the later merge also works on cookies without the header
      // name.
      cookies = replaceText(cookies, "Cookie:", "", {.caseSensitive = false});
    }
    setHeader(request, "Cookie", cookies);
  }
  // Goes through setHeader, so a name that occurs twice keeps its first place but takes the last
  // value.
  addHeaderLines(request, headers);
  // Raw bytes take precedence over the text and are sent unconverted. textBody looks at the
  // request's headers, so this must follow addHeaderLines.
  request.body =
      options.bodyBytes.empty() ? textBody(request, options.bodyText) : options.bodyBytes;

  // When set-up failed this stays as constructed, and the outputs below are still written from it.
  platform::HttpTransportResponse response;
  if (!setUpFailed) {
    response = platform::sendHttpRequest(*session, request);
  }
  if (options.responseHeaders != nullptr) {
    *options.responseHeaders = response.headers;
  }
  if (options.status != nullptr) {
    *options.status = response.status;
  }

  std::vector<std::string> lines = splitAtDelimiter(response.headers, kLineBreak);
  std::string responseCookies = options.form == HttpRequestForm::kHostAdapter
                                    ? collectSetCookies(lines)
                                    : collectCoreSetCookies(lines);
  if (options.mergeCookies && options.requestCookies != nullptr) {
    // The merge returns the whole joined set, so `responseCookies` then also holds the request's
    // remaining cookies, not just what this response set.
    responseCookies = mergeCookies(*options.requestCookies, responseCookies);
  }
  if (options.responseCookies != nullptr) {
    *options.responseCookies = responseCookies;
  }
  // A member of a local is not moved implicitly on return, so without std::move the body would be
  // copied.
  return std::move(response.body);
}

}  // namespace vantor::services
