// Cookie texts of the HTTP request module: items "name=value" joined by "; ",
// collected from a response's Set-Cookie header lines and merged into the
// request's cookies for the next request to the same site.
//
// Thread-safe: pure functions, apart from the in-place updates of mergeCookies.
#ifndef VANTOR_SERVICES_HTTP_COOKIES_H_
#define VANTOR_SERVICES_HTTP_COOKIES_H_

#include <string>
#include <string_view>
#include <vector>

namespace vantor::services {

// Returns the trimmed text before the first "=" of `item`, or the whole
// trimmed item when it has none.
std::string cookieName(std::string_view item);

// Returns true when an item of `items` has the cookie name `name` exactly
// (letter case counts).
bool hasCookieName(const std::vector<std::string>& items, std::string_view name);

// Returns the response's cookies merged into the request's: the response's
// items first, then the request's items whose names the response did not set,
// without items the server set to "deleted" and without repeated items. The
// result is also left in `requestCookies`; `responseCookies` is trimmed.
std::string mergeCookies(std::string& requestCookies, std::string& responseCookies);

// The plugin core's collection: returns the cookie text of the header lines
// whose name is exactly "Set-Cookie" followed by ": ", each item being the
// text up to its first ";".
std::string collectCoreSetCookies(const std::vector<std::string>& headerLines);

// The host adapters' collection: returns the cookie text of the header lines
// that begin with "set-cookie:" in any letter case and hold a ";" after it,
// each item being the trimmed text between the two; other lines give nothing.
std::string collectSetCookies(const std::vector<std::string>& headerLines);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_HTTP_COOKIES_H_
