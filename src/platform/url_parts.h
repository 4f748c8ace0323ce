// Pieces of URL parsing shared by the HTTP transport and the WebSocket client:
// letter-case-blind comparison of schemes and hosts, and the split of an
// authority into its host and port texts. What each caller accepts (user
// information, an empty port, non-ASCII hosts) stays with the caller.
//
// Pure functions; thread-safe.
#ifndef VANTOR_PLATFORM_URL_PARTS_H_
#define VANTOR_PLATFORM_URL_PARTS_H_

#include <optional>
#include <string_view>

namespace vantor::platform {

// Returns true when `a` and `b` are equal but for the case of ASCII letters,
// as URL schemes, host names and header names compare.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// Returns true when `text` begins with `prefix`, ASCII letter case ignored.
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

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
