// The redirect rules and the refusal of line breaks, common to both backends;
// each hop is one exchangeHttpOnce of the backend.
#include "platform/http_transport.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/http_exchange.h"
#include "platform/http_url.h"

namespace vantor::platform {
namespace {

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A caller's text can add no header line: every text that reaches the wire is
// refused whole when it holds a line break.
bool carriesLineBreak(const HttpTransportRequest& request) {
  if (hasLineBreak(request.method) || hasLineBreak(request.url) || hasLineBreak(request.proxy) ||
      hasLineBreak(request.user) || hasLineBreak(request.password)) {
    return true;
  }
  return std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
    return hasLineBreak(header.first) || hasLineBreak(header.second);
  });
}

// Returns the value of the first header line named `name` in a header text.
std::string headerField(std::string_view headers, std::string_view name) {
  size_t pos = 0;
  while (pos < headers.size()) {
    size_t end = headers.find("\r\n", pos);
    std::string_view line = headers.substr(pos, end == std::string_view::npos ? end : end - pos);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && equalIgnoringAsciiCase(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      size_t first = value.find_first_not_of(" \t");
      size_t last = value.find_last_not_of(" \t");
      return first == std::string_view::npos ? ""
                                             : std::string(value.substr(first, last - first + 1));
    }
    if (end == std::string_view::npos) {
      break;
    }
    pos = end + 2;
  }
  return {};
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void removeHeader(HttpTransportRequest& request, std::string_view name) {
  std::erase_if(request.headers,
                [name](const auto& header) { return equalIgnoringAsciiCase(header.first, name); });
}

}  // namespace

HttpTransportResponse sendHttpRequest(HttpSession& session, const HttpTransportRequest& request) {
  if (!session.valid() || carriesLineBreak(request)) {
    return {};
  }
  HttpTransportRequest hop = request;
  std::optional<HttpUrl> url = parseHttpUrl(hop.url);
  if (!url) {
    return {};
  }
  const HttpUrl firstOrigin = *url;
  for (int redirects = 0;; ++redirects) {
    HttpTransportResponse response = exchangeHttpOnce(*session.native(), hop, *url);
    if (!response.complete || !request.followRedirects || !isRedirect(response.status)) {
      return response;
    }
    std::optional<std::string> next =
        resolveHttpLocation(hop.url, headerField(response.headers, "Location"));
    std::optional<HttpUrl> nextUrl = next ? parseHttpUrl(*next) : std::nullopt;
    if (!nextUrl || hasLineBreak(*next) || (url->secure && !nextUrl->secure)) {
      return response;  // not followed: the redirect is the answer
    }
    if (redirects == kHttpMaxRedirects) {
      return {};
    }
    if (response.status != 307 && response.status != 308 && hop.method != "HEAD") {
      hop.method = "GET";
      hop.body.clear();
      removeHeader(hop, "Content-Type");
    }
    if (!nextUrl->sameOrigin(firstOrigin)) {
      removeHeader(hop, "Cookie");
      removeHeader(hop, "Authorization");
      if (!hop.credentialsForProxy) {
        hop.user.clear();
        hop.password.clear();
      }
    }
    hop.url = *next;
    url = nextUrl;
  }
}

}  // namespace vantor::platform
