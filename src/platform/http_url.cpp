/*
 * Splits http and https URLs into the parts a connection needs and resolves a redirect's Location
 * against the URL that was requested. parseHttpUrl is the gate for both jobs: resolveHttpLocation
 * parses its base first, builds the new URL as text, and parses that text again before returning
 * it. The result is the built text, not a normalised form, so a caller parses it once more to get
 * its parts. No state is kept between calls.
 */
#include "platform/http_url.h"
#include "platform/ascii.h"

#include <algorithm>
#include <cctype>

namespace vantor::platform {
namespace {

// Returns true when `reference` begins with a scheme ("name:"), which makes it
// an absolute URL rather than a path relative to the base.
bool hasScheme(std::string_view reference) {
  // A "/", "?" or "#" before the colon fails the character test, so "a/b:c" stays relative, while
  // "host:80/x" counts as absolute with the scheme "host" and is refused later by the parse.
  size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(reference[0])) {
    return false;
  }
  return std::all_of(
      reference.begin(), reference.begin() + static_cast<ptrdiff_t>(colon),
      [](char c) { return isAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.'; });
}

// Removes "." and ".." segments from an absolute path.
std::string removeDotSegments(std::string_view path) {
  // Each segment carries its leading slash: "/a/b/../c" is read as "/a", "/b", "/..", "/c"; the
  // third cuts the output back to "/a", giving "/a/c". A final dot segment leaves a slash, so
  // "/a/b/.." becomes "/a/".
  std::string out;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t next = path.find('/', pos + 1);
    std::string_view segment =
        path.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
    if (segment == "/.") {
      if (next == std::string_view::npos) {
        out += '/';
      }
    } else if (segment == "/..") {
      size_t cut = out.rfind('/');
      // At the root there is nothing left to cut, so surplus ".." segments are dropped.
      out.erase(cut == std::string::npos ? 0 : cut);
      if (next == std::string_view::npos) {
        out += '/';
      }
    } else {
      out += segment;
    }
    if (next == std::string_view::npos) {
      break;
    }
    pos = next;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

bool HttpUrl::sameOrigin(const HttpUrl& other) const {
  return secure == other.secure && port == other.port && equalIgnoringAsciiCase(host, other.host);
}

std::optional<HttpUrl> parseHttpUrl(std::string_view url) {
  HttpUrl parsed;
  std::string_view rest;
  if (startsWithIgnoringAsciiCase(url, "http://")) {
    rest = url.substr(7);
  } else if (startsWithIgnoringAsciiCase(url, "https://")) {
    parsed.secure = true;
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  // The authority is cut off first, so an "@" or ":" in the path or query is not taken for user
  // info or a port.
  size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? "" : rest.substr(authorityEnd);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  const std::optional<UrlAuthority> parts = splitUrlAuthority(authority);
  if (!parts) {
    return std::nullopt;
  }
  parsed.host = std::string(parts->host);
  const std::string_view portText = parts->port;
  if (parsed.host.empty()) {
    return std::nullopt;
  }
  parsed.port = parsed.secure ? 443 : 80;
  if (!portText.empty()) {
    // Five digits at most keep std::stoi from overflowing; "99999" passes here and fails the range
    // check below.
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return isAsciiDigit(c); })) {
      return std::nullopt;
    }
    parsed.port = std::stoi(std::string(portText));
    if (parsed.port < 1 || parsed.port > 65535) {
      return std::nullopt;
    }
  }
  tail = tail.substr(0, tail.find('#'));
  if (tail.empty() || tail.front() != '/') {
    parsed.target = '/';
  }
  parsed.target.append(tail);
  return parsed;
}

std::optional<std::string> resolveHttpLocation(std::string_view base, std::string_view location) {
  std::optional<HttpUrl> baseUrl = parseHttpUrl(base);
  if (!baseUrl) {
    return std::nullopt;
  }
  std::string resolved;
  if (hasScheme(location)) {
    resolved = std::string(location);
  } else {
    std::string scheme = baseUrl->secure ? "https:" : "http:";
    if (location.substr(0, 2) == "//") {
      resolved = scheme + std::string(location);
    } else {
      // Taken from the base's text because the parsed host has lost an IPv6 literal's brackets.
      std::string_view baseRest = base.substr(base.find("://") + 3);
      std::string origin =
          scheme + "//" + std::string(baseRest.substr(0, baseRest.find_first_of("/?#")));
      std::string_view basePath = baseUrl->target;
      basePath = basePath.substr(0, basePath.find('?'));
      if (location.empty()) {
        resolved = origin + baseUrl->target;
      } else if (location.front() == '/') {
        size_t queryAt = location.find_first_of("?#");
        resolved = origin + removeDotSegments(location.substr(0, queryAt)) +
                   std::string(queryAt == std::string_view::npos ? "" : location.substr(queryAt));
      } else if (location.front() == '?' || location.front() == '#') {
        resolved = origin + std::string(basePath) + std::string(location);
      } else {
        // With the base path "/a/b", "../c?x=/../y" merges to "/a/../c" and resolves to
        // "/c?x=/../y": the query is set aside so that its dots survive.
        size_t queryAt = location.find_first_of("?#");
        std::string merged = std::string(basePath.substr(0, basePath.rfind('/') + 1)) +
                             std::string(location.substr(0, queryAt));
        resolved = origin + removeDotSegments(merged) +
                   std::string(queryAt == std::string_view::npos ? "" : location.substr(queryAt));
      }
    }
  }
  if (!parseHttpUrl(resolved)) {
    return std::nullopt;
  }
  return resolved;
}

}  // namespace vantor::platform
