/*
 * Checks the cookie text helpers: taking a name from an item, merging response cookies into
 * request cookies, and gathering cookies from header lines. Names are trimmed and compared with
 * regard to letter case.
 */
#include "services/http_cookies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::services {
namespace {

TEST(HttpCookiesTest, CookieNames) {
  EXPECT_EQ(cookieName(" sid = 1 "), "sid");
  EXPECT_EQ(cookieName("flag"), "flag");
  EXPECT_EQ(cookieName("=x"), "");
  EXPECT_EQ(cookieName("a=b=c"), "a");
  std::vector<std::string> items = {"a=1", " B=2"};
  EXPECT_TRUE(hasCookieName(items, "B"));
  EXPECT_FALSE(hasCookieName(items, "b"));
  EXPECT_FALSE(hasCookieName({}, ""));
}

TEST(HttpCookiesTest, MergeCookies) {
  struct Case {
    std::string request;
    std::string response;
    std::string merged;
    std::string responseAfter;
  } cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1", "b=3; c=deleted"},
      {" a=1", "", "a=1", ""},
      {"a=1;", " b=2; ", "b=2; a=1", "b=2; "},
      {"a=1; a=2", "", "a=1", ""},
      {"", "x=1; x=1", "x=1", "x=1; x=1"},
      {"a=deleted", "", "", ""},
      {"", "", "", ""},
  };
  // Response cookies come first and win: "a=1; b=2" with "b=3; c=deleted" drops the deleted one,
  // replaces b and gives "b=3; a=1". Both arguments are written to, the request with the merged
  // text and the response without its leading blanks, so each case works on copies.
  for (const Case& c : cases) {
    std::string request = c.request;
    std::string response = c.response;
    EXPECT_EQ(mergeCookies(request, response), c.merged) << c.request << " | " << c.response;
    EXPECT_EQ(request, c.merged) << c.request;
    EXPECT_EQ(response, c.responseAfter) << c.response;
  }
}

TEST(HttpCookiesTest, TheTwoFormsCollectDifferentLines) {
  std::vector<std::string> lines = {
      "Content-Type: text/html", "Set-Cookie: a=1; path=/", "Set-Cookie: b=2",
      "set-cookie: c=3; path=/", "Set-Cookie:d=4; path=/",  "X-Set-Cookie: e=5; x",
  };
  // This form wants the exact spelling with a blank after the colon, but takes b=2 without a
  // semicolon. The other ignores letter case and the blank, yet needs the semicolon, so it skips
  // b=2 and finds c and d.
  EXPECT_EQ(collectCoreSetCookies(lines), "a=1; b=2");
  EXPECT_EQ(collectSetCookies(lines), "a=1; c=3; d=4");
  EXPECT_EQ(collectCoreSetCookies({}), "");
  EXPECT_EQ(collectSetCookies({"Set-Cookie: ; x", "Set-Cookie: f=6;"}), "f=6");
}

}  // namespace
}  // namespace vantor::services
