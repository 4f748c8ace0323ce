// The parts of an http:// or https:// URL that the HTTP transport needs, and
// the resolution of a redirect's Location against the URL that was requested.
//
// Only the two web schemes parse; everything else (file://, ftp://, a text
// without a scheme) gives no URL, which is how the transport keeps to them.
// Pure functions; thread-safe.
#ifndef VANTOR_PLATFORM_HTTP_URL_H_
#define VANTOR_PLATFORM_HTTP_URL_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/url_parts.h"

namespace vantor::platform {

struct HttpUrl {
  bool secure = false;  // https
  std::string host;     // without brackets for an IPv6 literal
  int port = 0;         // explicit or the scheme's default
  std::string target;   // path and query, at least "/"; no fragment

  // Returns true when both name the same scheme, host (letter case ignored) and port.
  bool sameOrigin(const HttpUrl& other) const;
};

// Returns the parts of `url`, or nothing when it is not an http or https URL
// with a host and a valid port.
std::optional<HttpUrl> parseHttpUrl(std::string_view url);

// Returns `location` (absolute, scheme-relative, absolute-path or relative)
// resolved against `base`, or nothing when the result is not an http(s) URL.
std::optional<std::string> resolveHttpLocation(std::string_view base, std::string_view location);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTTP_URL_H_
