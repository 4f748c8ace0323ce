// The redirect rules and the refusal of line breaks, common to both backends;
// each hop is one exchangeHttpOnce of the backend.
#include "platform/http_transport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <string_view>

#include "platform/ascii.h"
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

// A URL with a blank, a tab or another control byte is refused (WinHTTP would
// percent-encode what libcurl refuses), and so is a host outside ASCII.
bool acceptableUrl(std::string_view url, const HttpUrl& parsed) {
  bool controls =
      std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
  bool asciiHost =
      std::all_of(parsed.host.begin(), parsed.host.end(), [](unsigned char c) { return c < 0x80; });
  return !controls && asciiHost;
}

// Non-ASCII bytes of the path and query travel percent-encoded, as the bytes
// they are (GBK for the plugin's texts), in both backends.
std::string percentEncodeNonAscii(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string_view trimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

// True when every non-ASCII byte belongs to a two-byte GBK character: only
// then does the Windows build (which reads response headers through code page
// 936) see the same bytes as the native one.
bool isGbkText(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      continue;
    }
    if (c == 0x80 || c == 0xFF || i + 1 == text.size()) {
      return false;
    }
    auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
      return false;
    }
  }
  return true;
}

// Header values go out trimmed. WinHTTP re-encodes non-ASCII header bytes
// (Wine as UTF-8), so a header holding any is left out in both builds, except
// the Referer, a URL, whose non-ASCII bytes are percent-encoded like the URL's.
void prepareHeaders(HttpTransportRequest& request) {
  for (auto& header : request.headers) {
    header.second = std::string(trimBlanks(header.second));
    if (equalIgnoringAsciiCase(header.first, "Referer")) {
      header.second = percentEncodeNonAscii(header.second);
    }
  }
  std::erase_if(request.headers, [](const auto& header) {
    return !isAscii(header.first) || !isAscii(header.second);
  });
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void removeHeader(HttpTransportRequest& request, std::string_view name) {
  std::erase_if(request.headers,
                [name](const auto& header) { return equalIgnoringAsciiCase(header.first, name); });
}

}  // namespace

bool appendBodyBytes(std::string& body, std::string_view bytes, size_t maxBytes) {
  if (maxBytes != 0 && bytes.size() > maxBytes - body.size()) {
    return false;
  }
  size_t needed = body.size() + bytes.size();
  if (maxBytes != 0 && needed > body.capacity()) {
    // Doubling, but never past the limit; a fresh string gets the capacity it
    // asks for, where reserving on the old one could double past it.
    size_t grown = std::min(maxBytes, std::max(needed, body.capacity() * 2));
    std::string larger;
    larger.reserve(grown);
    larger.append(body);
    body.swap(larger);
  }
  body.append(bytes);
  return true;
}

void reserveDeclaredBody(std::string& body, std::string_view headerLine, size_t cap) {
  size_t colon = headerLine.find(':');
  if (cap == 0 || colon == std::string_view::npos ||
      !equalIgnoringAsciiCase(trimBlanks(headerLine.substr(0, colon)), "Content-Length")) {
    return;
  }
  std::string_view value = trimBlanks(headerLine.substr(colon + 1));
  unsigned long long length = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error == std::errc() && end == value.data() + value.size() && length <= cap &&
      length > body.capacity()) {
    body.reserve(static_cast<size_t>(length));
  }
}

HttpTransportResponse sendHttpRequest(HttpSession& session, const HttpTransportRequest& request) {
  if (!session.valid() || carriesLineBreak(request)) {
    return {};
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0, request.deadlineMs));
  HttpTransportRequest hop = request;
  prepareHeaders(hop);
  std::optional<HttpUrl> url = parseHttpUrl(hop.url);
  if (!url || !acceptableUrl(hop.url, *url)) {
    return {};
  }
  hop.url = percentEncodeNonAscii(hop.url);
  url = parseHttpUrl(hop.url);
  const HttpUrl firstOrigin = *url;
  for (int redirects = 0;; ++redirects) {
    if (request.deadlineMs > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return {};
      }
      hop.deadlineMs = static_cast<int>(left.count());
    }
    HttpTransportResponse response = exchangeHttpOnce(*session.native(), hop, *url);
    if (!response.complete || !request.followRedirects || !isRedirect(response.status)) {
      return response;
    }
    std::string location = headerField(response.headers, "Location");
    std::optional<std::string> next = !location.empty() && isGbkText(location)
                                          ? resolveHttpLocation(hop.url, location)
                                          : std::nullopt;
    std::optional<HttpUrl> nextUrl = next ? parseHttpUrl(*next) : std::nullopt;
    if (!nextUrl || hasLineBreak(*next) || !acceptableUrl(*next, *nextUrl) ||
        (url->secure && !nextUrl->secure)) {
      return response;  // not followed: the redirect is the answer
    }
    if (redirects == kHttpMaxRedirects) {
      return {};
    }
    // 303 makes every method but HEAD a GET; 301 and 302 only a POST.
    bool becomesGet = response.status == 303                             ? hop.method != "HEAD"
                      : response.status == 301 || response.status == 302 ? hop.method == "POST"
                                                                         : false;
    if (becomesGet) {
      hop.method = "GET";
      hop.body.clear();
      removeHeader(hop, "Content-Type");
    }
    if (!nextUrl->sameOrigin(firstOrigin)) {
      removeHeader(hop, "Cookie");
      removeHeader(hop, "Authorization");
      removeHeader(hop, "Referer");  // it names the first URL, query included
      if (hop.credentialTarget == HttpCredentialTarget::kServer) {
        hop.user.clear();
        hop.password.clear();
      }
    }
    hop.url = percentEncodeNonAscii(*next);
    url = parseHttpUrl(hop.url);
  }
}

}  // namespace vantor::platform
