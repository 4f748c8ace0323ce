/*
 * Cuts an authority at its port colon, taking the bracketed form first because its inner colons
 * belong to the host; the results are views into the caller's text.
 */
#include "platform/url_parts.h"

namespace vantor::platform {

std::optional<UrlAuthority> splitUrlAuthority(std::string_view authority) {
  UrlAuthority parts;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    // For "[::1]:80" `close` is 4, giving the host "::1" and leaving ":80".
    parts.host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        return std::nullopt;
      }
      parts.port = after.substr(1);
      parts.hasPort = true;
    }
    return parts;
  }
  const size_t colon = authority.rfind(':');
  parts.host = authority.substr(0, colon);
  if (colon != std::string_view::npos) {
    parts.port = authority.substr(colon + 1);
    parts.hasPort = true;
  }
  return parts;
}

}  // namespace vantor::platform
