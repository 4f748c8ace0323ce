// Pieces of URL parsing shared by the HTTP transport and the WebSocket client:
// the split of an authority into its host and port texts (schemes and hosts
// compare with equalIgnoringAsciiCase of ascii.h). What each caller accepts (user
// information, an empty port, non-ASCII hosts) stays with the caller.
//
// Pure functions; thread-safe.
#ifndef VANTOR_PLATFORM_URL_PARTS_H_
#define VANTOR_PLATFORM_URL_PARTS_H_

#include <optional>
#include <string_view>

namespace vantor::platform {

// An authority ("host", "host:port", "[v6]" or "[v6]:port") split in place.
struct UrlAuthority {
  std::string_view host;  // without the brackets of an IPv6 literal
  std::string_view port;  // the text after ':', possibly empty
  bool hasPort = false;   // whether a ':' before a port was there
};

// Splits `authority` (user information already removed). Returns nothing when
// a '[' is not closed or anything but ":port" follows the ']'.
std::optional<UrlAuthority> splitUrlAuthority(std::string_view authority);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_URL_PARTS_H_
