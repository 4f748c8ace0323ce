/*
 * Reduces Set-Cookie header lines to items and folds those into the cookies a request already
 * carries. Both collectors return text joined with "; ", which mergeCookies splits again, compares
 * by name and rejoins. Positions from findText count from 1, so they are lowered by one where they
 * serve as lengths.
 */
#include "services/http_cookies.h"

#include "services/http_text_lists.h"
#include "services/text_extract.h"
#include "services/text_find.h"
#include "services/text_replace.h"

namespace vantor::services {
namespace {

constexpr std::string_view kItemDelimiter = "; ";
constexpr std::string_view kDeletedSuffix = "=deleted";

// Trims `cookies` in place and gives a final ";" its blank, so that it splits
// at "; " like the inner ones.
void prepareForSplit(std::string& cookies) {
  cookies = trimBlanks(cookies);
  if (!cookies.empty() && cookies.back() == ';') {
    cookies += ' ';
  }
}

void removeFinalDelimiter(std::string& cookies) {
  if (cookies.size() >= kItemDelimiter.size() &&
      std::string_view(cookies).substr(cookies.size() - kItemDelimiter.size()) == kItemDelimiter) {
    cookies.erase(cookies.size() - kItemDelimiter.size());
  }
}

}  // namespace

std::string cookieName(std::string_view item) {
  int64_t equals = findText(item, "=");
  // For "a=1" the "=" is at position 2, so a length of 1 keeps "a".
  return trimBlanks(equals == kNotFound ? item : item.substr(0, static_cast<size_t>(equals - 1)));
}

bool hasCookieName(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items) {
    if (cookieName(item) == name) {
      return true;
    }
  }
  return false;
}

std::string mergeCookies(std::string& requestCookies, std::string& responseCookies) {
  prepareForSplit(requestCookies);
  prepareForSplit(responseCookies);
  // Starting from the response's items lets them win: request "a=1; b=2" with response "a=3" gives
  // "a=3; b=2".
  std::vector<std::string> merged = splitAtDelimiter(responseCookies, kItemDelimiter);
  for (std::string& item : splitAtDelimiter(requestCookies, kItemDelimiter)) {
    // The list grows during the loop, so when the request itself repeats a name, its first item is
    // the one kept.
    if (!hasCookieName(merged, cookieName(item))) {
      merged.push_back(std::move(item));
    }
  }
  std::string joined;
  for (const std::string& item : merged) {
    bool deleted =
        item.size() >= kDeletedSuffix.size() &&
        std::string_view(item).substr(item.size() - kDeletedSuffix.size()) == kDeletedSuffix;
    // Deleted items are dropped only after the names were compared; by then "a=deleted" from the
    // response has already kept the request's "a=1" out.
    if (!deleted) {
      joined += item;
      joined += kItemDelimiter;
    }
  }
  removeFinalDelimiter(joined);
  requestCookies = removeDuplicateItems(joined, kItemDelimiter, true);
  return requestCookies;
}

std::string collectCoreSetCookies(const std::vector<std::string>& headerLines) {
  std::string cookies;
  for (const std::string& line : headerLines) {
    if (textBefore(line, ": ") != "Set-Cookie") {
      continue;
    }
    if (findText(line, ";") != kNotFound) {
      cookies += trimBlanks(textBetween(line, "Set-Cookie:", ";"));
    } else {
      cookies += trimBlanks(replaceText(line, "Set-Cookie:", "", {.caseSensitive = false}));
    }
    cookies += kItemDelimiter;
  }
  removeFinalDelimiter(cookies);
  return cookies;
}

std::string collectSetCookies(const std::vector<std::string>& headerLines) {
  constexpr std::string_view kPrefix = "set-cookie:";
  std::string cookies;
  for (const std::string& line : headerLines) {
    if (findText(line, kPrefix, 1, true) != 1) {
      continue;
    }
    // The prefix has 11 characters, so the search starts at position 12, the first one after the
    // colon.
    int64_t semicolon = findText(line, ";", static_cast<int64_t>(kPrefix.size()) + 1);
    if (semicolon == kNotFound) {
      continue;
    }
    if (!cookies.empty()) {
      cookies += kItemDelimiter;
    }
    // In "Set-Cookie: a=1; path=/" the semicolon is at position 16, so 16 - 1 - 11 = 4 characters
    // are taken, " a=1", and trimmed to "a=1".
    cookies += trimBlanks(std::string_view(line).substr(
        kPrefix.size(), static_cast<size_t>(semicolon - 1) - kPrefix.size()));
  }
  return cookies;
}

}  // namespace vantor::services
