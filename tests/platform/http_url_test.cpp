/*
 * Checks the URL helpers without a network: splitting an http or https URL into its parts,
 * resolving a Location against the URL it came from, and comparing origins. The first two run from
 * tables, where a rejected input yields no value.
 */
#include "platform/http_url.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor::platform {
namespace {

TEST(HttpUrlTest, ParsesOnlyWebUrls) {
  // Rows that must not parse give only the first two fields; the rest are value-initialized and
  // never compared.
  struct Case {
    std::string url;
    bool parses;
    bool secure;
    std::string host;
    int port;
    std::string target;
  } cases[] = {
      {"http://a.example/x?y=1#frag", true, false, "a.example", 80, "/x?y=1"},
      {"HTTPS://A.example:8443", true, true, "A.example", 8443, "/"},
      {"http://user:pw@host:81/p", true, false, "host", 81, "/p"},
      {"http://[::1]:8080/v6", true, false, "::1", 8080, "/v6"},
      {"http://h?q", true, false, "h", 80, "/?q"},
      {"file:///etc/hostname", false},
      {"ftp://h/", false},
      {"http:///nohost", false},
      {"http://h:0/", false},
      {"http://h:65536/", false},
      {"http://h:8x/", false},
      {"no scheme", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::optional<HttpUrl> url = parseHttpUrl(c.url);
    // Stops at a wrong verdict; otherwise the parts are compared only when there is a URL to read.
    ASSERT_EQ(url.has_value(), c.parses) << c.url;
    if (url) {
      EXPECT_EQ(url->secure, c.secure) << c.url;
      EXPECT_EQ(url->host, c.host) << c.url;
      EXPECT_EQ(url->port, c.port) << c.url;
      EXPECT_EQ(url->target, c.target) << c.url;
    }
  }
}

TEST(HttpUrlTest, ResolvesLocations) {
  // The last segment "c" and the query are dropped first, so "../d" climbs from /a/b/ to /a/d.
  // Climbing past the root stops there, as "/../../x" shows.
  const std::string base = "https://h:8443/a/b/c?q=1";
  struct Case {
    std::string location;
    std::string resolved;  // empty: not an http(s) URL
  } cases[] = {
      {"http://other/x", "http://other/x"}, {"//other/y", "https://other/y"},
      {"/root?z", "https://h:8443/root?z"}, {"d", "https://h:8443/a/b/d"},
      {"../d", "https://h:8443/a/d"},       {"./", "https://h:8443/a/b/"},
      {"?n=2", "https://h:8443/a/b/c?n=2"}, {"/../../x", "https://h:8443/x"},
      {"file:///etc/hostname", ""},         {"javascript:alert(1)", ""},
      {"./x:y", "https://h:8443/a/b/x:y"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> resolved = resolveHttpLocation(base, c.location);
    EXPECT_EQ(resolved.value_or(""), c.resolved) << c.location;
  }
}

TEST(HttpUrlTest, SameOriginComparesSchemeHostAndPort) {
  // The explicit port 80 must equal the default of the next URL, and the host is compared without
  // regard to case.
  HttpUrl a = *parseHttpUrl("http://Host:80/x");
  EXPECT_TRUE(a.sameOrigin(*parseHttpUrl("http://host/y")));
  EXPECT_FALSE(a.sameOrigin(*parseHttpUrl("http://host:81/")));
  EXPECT_FALSE(a.sameOrigin(*parseHttpUrl("https://host:80/")));
  EXPECT_FALSE(a.sameOrigin(*parseHttpUrl("http://other/")));
}

}  // namespace
}  // namespace vantor::platform
