/*
 * Sends requests through the client to a loopback server and compares both ends: what the server
 * recorded and what came back through the result, the caller's cookie strings and the output
 * pointers. A test usually registers a canned response, makes the call, then reads the last
 * recorded request. Failed requests show as an empty body with status 0, while an HTTP error
 * status still delivers its body. Output variables often start with odd values, so that a call
 * which leaves them unwritten is noticed.
 */
#include "services/http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/http_transport.h"
#include "platform/http_transport_testing.h"
#include "support/http_test_server.h"
#include "support/http_test_server_certificates.h"

namespace vantor::services {
namespace {

using testing::CannedResponse;
using testing::RecordedRequest;

// The User-Agent expected while default headers are on and the caller gives none.
constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// A fresh fixture, and with it a fresh server, is made for each test, so canned responses and
// request counts do not carry over.
class HttpRequestTest : public ::testing::Test {
 protected:
  // The headers of `request` named in `names`, as "Name: value", in the order sent.
  static std::vector<std::string> headersNamed(const RecordedRequest& request,
                                               const std::vector<std::string>& names) {
    std::vector<std::string> found;
    // The sent headers drive the outer loop, so the result follows the order on the wire and not
    // that of the wanted names. The comparison minds letter case, which lets a test tell a
    // rewritten name from the caller's spelling.
    for (const auto& [name, value] : request.headers) {
      for (const std::string& wanted : names) {
        if (name == wanted) {
          found.push_back(name + ": " + value);
        }
      }
    }
    return found;
  }

  // The loopback server as a proxy. Proxied URLs name an origin that never
  // resolves, so only the proxy is reached.
  std::string proxy() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  // A response behind a Basic challenge for user:pw, from the proxy or the server.
  static CannedResponse guarded(std::string body, bool byProxy) {
    // Just one of the two requirements is filled in, so a test knows which side asks for the
    // credentials.
    CannedResponse response;
    response.body = std::move(body);
    (byProxy ? response.requiredProxyAuthorization : response.requiredAuthorization) =
        "Basic dXNlcjpwdw==";
    return response;
  }

  testing::HttpTestServer server_;
};

TEST_F(HttpRequestTest, MethodNumbersByForm) {
  struct Case {
    HttpRequestForm form;
    int method;
    std::string sent;
  } cases[] = {
      {HttpRequestForm::kPluginCore, 0, "GET"},     {HttpRequestForm::kPluginCore, 1, "POST"},
      {HttpRequestForm::kPluginCore, 2, "HEAD"},    {HttpRequestForm::kPluginCore, 3, "PUT"},
      {HttpRequestForm::kPluginCore, 4, "OPTIONS"}, {HttpRequestForm::kPluginCore, 5, "DELETE"},
      {HttpRequestForm::kPluginCore, 6, "TRACE"},   {HttpRequestForm::kPluginCore, 8, "GET"},
      {HttpRequestForm::kHostAdapter, 8, "PATCH"},  {HttpRequestForm::kPluginCore, 9, "GET"},
      {HttpRequestForm::kHostAdapter, 9, "GET"},    {HttpRequestForm::kPluginCore, -1, "GET"},
      {HttpRequestForm::kHostAdapter, -1, "GET"},
  };
  // Number 8 is where the forms differ: PATCH for the host adapter, GET for the plugin core.
  // Numbers outside the table, such as -1 and 9, become GET in both.
  for (const Case& c : cases) {
    int status = 0;
    httpRequest(server_.url("/m"), {.form = c.form, .method = c.method, .status = &status});
    EXPECT_EQ(status, 200) << c.method;
    RecordedRequest seen = server_.lastRequest();
    EXPECT_EQ(seen.method, c.sent) << c.method;
    // A method that fell back to GET gets no form Content-Type.
    EXPECT_EQ(seen.headerCount("Content-Type"), c.sent == "POST" ? 1 : 0) << c.method;
  }
}

TEST_F(HttpRequestTest, PostSendsTheDefaultHeadersInOrderAfterTheExtraOnes) {
  std::string url = server_.url("/post");
  httpRequest(url, {.method = 1,
                    .bodyText = "{}",
                    .extraHeaders = "content-type: application/json;charset=UTF-8"});
  RecordedRequest seen = server_.lastRequest();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "{}");
  // The lower-case name is among the wanted ones to show that it was not sent beside the corrected
  // one. The caller's Content-Type stands first and takes the place of the default.
  EXPECT_EQ(headersNamed(seen, {"Content-Type", "Accept", "Referer", "Accept-Language",
                                "User-Agent", "content-type"}),
            (std::vector<std::string>{"Content-Type: application/json;charset=UTF-8", "Accept: */*",
                                      "Referer: " + url, "Accept-Language: zh-cn",
                                      std::string("User-Agent: ") + kUserAgent}));
}

TEST_F(HttpRequestTest, GetSendsFourDefaultHeadersAndHonoursTheOptions) {
  std::string url = server_.url("/get?x=1");
  httpRequest(url);
  RecordedRequest seen = server_.lastRequest();
  EXPECT_EQ(headersNamed(seen, {"Accept", "Referer", "Accept-Language", "User-Agent"}),
            (std::vector<std::string>{"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn",
                                      std::string("User-Agent: ") + kUserAgent}));
  EXPECT_EQ(seen.headerCount("Content-Type"), 0);

  // A default the caller gave in any letter case is not added again.
  httpRequest(url, {.extraHeaders = "x-mine: 1\r\naccept-language: en"});
  seen = server_.lastRequest();
  EXPECT_EQ(seen.header("Accept-Language"), "en");
  EXPECT_EQ(seen.headerCount("Accept-Language"), 1);
  EXPECT_EQ(headersNamed(seen, {"X-Mine"}), std::vector<std::string>{"X-Mine: 1"});

  // Options off: no defaults, names as written.
  httpRequest(
      url, {.extraHeaders = "x-mine: 1", .defaultHeaders = false, .normalizeHeaderNames = false});
  seen = server_.lastRequest();
  EXPECT_EQ(headersNamed(seen, {"x-mine"}), std::vector<std::string>{"x-mine: 1"});
  EXPECT_EQ(seen.headerCount("Referer"), 0);
  // The transport may still send a User-Agent of its own, so only the default text is ruled out.
  EXPECT_NE(seen.header("User-Agent"), kUserAgent);
}

TEST_F(HttpRequestTest, KeepAliveLineIsSkipped) {
  // The line after the skipped one shows that just that line is dropped, not the rest of the text.
  httpRequest(server_.url("/k"), {.extraHeaders = "connection: keep-alive\r\nx-after: 2"});
  RecordedRequest seen = server_.lastRequest();
  for (const auto& [name, value] : seen.headers) {
    // Looks for the pair of name and value, since the transport may send a Connection header of
    // its own.
    EXPECT_FALSE(name == "Connection" && value == "keep-alive");
  }
  EXPECT_EQ(seen.header("X-After"), "2");
}

TEST_F(HttpRequestTest, RequestCookiesAreSentAndMergedWithTheResponse) {
  CannedResponse setting;
  // The response's b=3 replaces b=2, c=deleted is discarded and a=1 is kept behind, so the merged
  // text is "b=3; a=1". The path attribute is not part of what is stored.
  setting.headers = {{"Set-Cookie", "b=3; path=/"}, {"Set-Cookie", "c=deleted; path=/"}};
  server_.respond("/cookies", setting);
  std::string cookies = "a=1; b=2";
  std::string responseCookies = "stale";
  httpRequest(server_.url("/cookies"),
              {.requestCookies = &cookies, .responseCookies = &responseCookies});
  EXPECT_EQ(server_.lastRequest().header("Cookie"), "a=1; b=2");
  EXPECT_EQ(server_.lastRequest().headerCount("Cookie"), 1);
  EXPECT_EQ(cookies, "b=3; a=1");
  // With merging on, the response string receives the merged text too, not just the cookies of
  // this response.
  EXPECT_EQ(responseCookies, "b=3; a=1");

  // Ready for the next request to the site.
  httpRequest(server_.url("/next"), {.requestCookies = &cookies});
  EXPECT_EQ(server_.lastRequest().header("Cookie"), "b=3; a=1");

  // Without merging the response's own cookies come back and the caller's stay.
  cookies = "a=1";
  httpRequest(
      server_.url("/cookies"),
      {.requestCookies = &cookies, .responseCookies = &responseCookies, .mergeCookies = false});
  EXPECT_EQ(cookies, "a=1");
  // Unmerged cookies are handed over as collected, so the deleted one is still in the list.
  EXPECT_EQ(responseCookies, "b=3; c=deleted");
}

TEST_F(HttpRequestTest, CookiePrefixIsRemovedFromTheCallersText) {
  std::string cookies = "Cookie: a=1";
  std::string responseCookies;
  httpRequest(server_.url("/plain"),
              {.requestCookies = &cookies, .responseCookies = &responseCookies});
  EXPECT_EQ(server_.lastRequest().header("Cookie"), "a=1");
  // Removing the prefix leaves a blank before the value; the wire has one only.
  EXPECT_NE(server_.lastRequest().head.find("\r\nCookie: a=1\r\n"), std::string::npos)
      << server_.lastRequest().head;
  // The caller's string itself loses the prefix, so it can be passed on to the next request. The
  // response sets no cookies, so merging leaves a=1 in both strings.
  EXPECT_EQ(cookies, "a=1");
  EXPECT_EQ(responseCookies, "a=1");
}

// The same bytes in both builds, the Windows one under code page 936.
TEST_F(HttpRequestTest, NonAsciiTextsTravelAlikeInBothBuilds) {
  std::string cookies = "昵称=小明";
  CannedResponse setting;
  setting.headers = {{"Set-Cookie", "sid=1; path=/"}};
  server_.respond("/%D2%B3", setting);
  // The address is percent-encoded from its code page 936 bytes, 页 as D2 B3 and 中 as D6 D0, in the
  // path, the query and the Referer alike.
  httpRequest(server_.url("/页?q=中"),
              {.requestCookies = &cookies, .extraHeaders = "X-Name: 名\r\nX-Plain: p"});
  RecordedRequest seen = server_.lastRequest();
  EXPECT_EQ(seen.target, "/%D2%B3?q=%D6%D0");
  EXPECT_EQ(seen.header("Referer"), server_.url("/%D2%B3?q=%D6%D0"));
  EXPECT_EQ(seen.headerCount("Cookie"), 0);
  // A header line with non-ASCII text is left out whole, while its plain neighbour is still sent.
  EXPECT_EQ(seen.headerCount("X-Name"), 0);
  EXPECT_EQ(seen.header("X-Plain"), "p");
  // The cookie that could not be sent is not lost: it is still merged behind the one the server
  // set.
  EXPECT_EQ(cookies, "sid=1; 昵称=小明");
}

TEST_F(HttpRequestTest, TheFormsCollectResponseCookiesDifferently) {
  CannedResponse setting;
  setting.headers = {
      {"Set-Cookie", "a=1; path=/"}, {"Set-Cookie", "b=2"}, {"set-cookie", "c=3; path=/"}};
  server_.respond("/set", setting);
  std::string core;
  std::string host;
  // No form is named here, so this call also shows that the plugin core form is the default. It
  // takes b=2, which has no semicolon, while the host adapter form takes the lower-case header
  // instead.
  httpRequest(server_.url("/set"), {.responseCookies = &core});
  httpRequest(server_.url("/set"),
              {.form = HttpRequestForm::kHostAdapter, .responseCookies = &host});
  EXPECT_EQ(core, "a=1; b=2");
  EXPECT_EQ(host, "a=1; c=3");
}

TEST_F(HttpRequestTest, StatusHeadersAndRedirectOption) {
  CannedResponse moved;
  moved.status = 302;
  moved.headers = {{"Location", "/final"}, {"X-Hop", "1"}};
  server_.respond("/moved", moved);
  CannedResponse final;
  final.status = 201;
  final.body = "final";
  server_.respond("/final", final);

  std::string headers;
  int status = 0;
  std::string body =
      httpRequest(server_.url("/moved"), {.responseHeaders = &headers, .status = &status});
  EXPECT_EQ(body, "final");
  EXPECT_EQ(status, 201);
  // After a followed redirect the headers are those of the last response alone, so the hop's own
  // header is absent.
  EXPECT_EQ(headers.find("X-Hop"), std::string::npos);

  body = httpRequest(server_.url("/moved"), {.form = HttpRequestForm::kHostAdapter,
                                             .responseHeaders = &headers,
                                             .status = &status,
                                             .noRedirects = true});
  EXPECT_EQ(status, 302);
  EXPECT_NE(headers.find("Location: /final\r\n"), std::string::npos) << headers;
  // The last recorded target proves that the redirect was not followed, which the status alone
  // would not.
  EXPECT_EQ(server_.lastRequest().target, "/moved");
}

TEST_F(HttpRequestTest, TextBodyTravelsAsUtf8WhenTheRequestSaysSo) {
  std::string text = "记录";  // GBK bytes
  httpRequest(server_.url("/b"),
              {.method = 1, .bodyText = text, .extraHeaders = "Content-Type: text/plain"});
  EXPECT_EQ(server_.lastRequest().body, text);
  // The charset in the caller's header decides the conversion: the four code page bytes of the
  // text become six UTF-8 bytes. Without it they travel unchanged, as above.
  httpRequest(
      server_.url("/b"),
      {.method = 1, .bodyText = text, .extraHeaders = "Content-Type: text/plain; charset=utf-8"});
  EXPECT_EQ(server_.lastRequest().body, "\xE8\xAE\xB0\xE5\xBD\x95");
  std::string bytes("\x00\x01\xFF", 3);
  // Given both bodies, the bytes win over the text. The null among them must not cut the body
  // short, and no charset conversion touches them.
  httpRequest(server_.url("/b"), {.method = 3, .bodyText = text, .bodyBytes = bytes});
  EXPECT_EQ(server_.lastRequest().body, bytes);
}

TEST_F(HttpRequestTest, FailureGivesEmptyResultsAndKeepsTheRequestCookies) {
  int closedPort = 0;
  {
    // Lives just long enough to yield a port number; once the block ends, nothing should be
    // listening there, and the connection fails.
    testing::HttpTestServer gone;
    closedPort = gone.port();
  }
  std::string cookies = "a=1";
  std::string responseCookies = "stale";
  std::string headers = "stale";
  int status = -7;
  std::string body = httpRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/",
                                 {.requestCookies = &cookies,
                                  .responseCookies = &responseCookies,
                                  .responseHeaders = &headers,
                                  .status = &status,
                                  .timeoutSeconds = 2});
  EXPECT_EQ(body, "");
  EXPECT_EQ(headers, "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(cookies, "a=1");
  // Even a failed request merges: the request cookies joined with none from a response replace the
  // stale text.
  EXPECT_EQ(responseCookies, "a=1");
}

TEST_F(HttpRequestTest, TimeOutInSeconds) {
  CannedResponse slow;
  slow.body = "slow";
  // Well beyond the limit of one second, so the request has to give up before the answer comes.
  slow.delayMs = 2500;
  server_.respond("/slow", slow);
  int status = -1;
  EXPECT_EQ(httpRequest(server_.url("/slow"), {.status = &status, .timeoutSeconds = 1}), "");
  EXPECT_EQ(status, 0);
}

TEST_F(HttpRequestTest, DefaultTimeOutOutlastsASlowServer) {
  CannedResponse slow;
  slow.body = "slow";
  // Longer than one second, so a zero or negative limit that was taken as an immediate end or
  // raised to 1 would fail here. Both values select the default limit.
  slow.delayMs = 1200;
  server_.respond("/slow", slow);
  EXPECT_EQ(httpRequest(server_.url("/slow"), {.timeoutSeconds = 0}), "slow");
  EXPECT_EQ(httpRequest(server_.url("/slow"), {.timeoutSeconds = -5}), "slow");
}

TEST_F(HttpRequestTest, LineBreaksInCallersTextsAreNeverSent) {
  std::string cookies = "a=1\r\nX-Injected: 1";
  // The whole request is refused, rather than sent with the offending part cut out.
  EXPECT_EQ(httpRequest(server_.url("/x"), {.requestCookies = &cookies}), "");
  EXPECT_EQ(httpRequest(server_.url("/x"), {.extraHeaders = "X-A: 1\nX-Injected: 1"}), "");
  EXPECT_EQ(httpRequest(server_.url("/x\r\nX-Injected: 1")), "");
  EXPECT_EQ(httpRequest(server_.url("/x"), {.extraHeaders = "X-A: 1\r\nX-B: 2\rX-Injected: 1"}),
            "");
  // Empty results alone could also come from a failed exchange; the server's record shows that
  // none of the four calls reached it.
  EXPECT_TRUE(server_.requests().empty());
  // Line breaks between header lines are the separators they should be.
  EXPECT_EQ(httpRequest(server_.url("/x"), {.extraHeaders = "X-A: 1\r\nX-B: 2"}), "ok");
}

TEST_F(HttpRequestTest, ProxyCredentials) {
  std::string url = "http://origin.invalid:8080/p";
  // Registered under the full address, because a request through an HTTP proxy names the whole URL
  // and not just its path.
  server_.respond(url, guarded("proxied", true));

  int status = 0;
  // A refusal by the proxy is still a response, so its body and status 407 come back instead of
  // the empty result of a failure.
  EXPECT_EQ(httpRequest(url, {.status = &status, .proxy = proxy()}),
            "proxy authentication required");
  EXPECT_EQ(status, 407);
  EXPECT_EQ(server_.lastRequest().headerCount("Proxy-Authorization"), 0);
  EXPECT_EQ(httpRequest(url, {.proxy = proxy(), .proxyUser = "user", .proxyPassword = "pw"}),
            "proxied");
  // Without a proxy there are no credentials to send.
  httpRequest(server_.url("/direct"), {.proxyUser = "user", .proxyPassword = "pw"});
  EXPECT_EQ(server_.lastRequest().headerCount("Proxy-Authorization"), 0);
  EXPECT_EQ(server_.lastRequest().headerCount("Authorization"), 0);
}

TEST_F(HttpRequestTest, ServerCredentialsThroughAProxy) {
  std::string url = "http://origin.invalid:8080/s";
  server_.respond(url, guarded("inside", false));
  // Target 0 directs the same user and password at the origin server instead of the proxy, which
  // is the target when none is given.
  EXPECT_EQ(
      httpRequest(
          url,
          {.proxy = proxy(), .proxyUser = "user", .proxyPassword = "pw", .credentialTarget = 0}),
      "inside");
  // Taken as a baseline instead of a fixed number, since answering a challenge can take more than
  // one request.
  size_t sent = server_.requests().size();
  // A target the client does not know is a refused set-up: nothing is sent.
  int status = -1;
  EXPECT_EQ(
      httpRequest(
          url, {.status = &status, .proxy = proxy(), .proxyUser = "user", .credentialTarget = 2}),
      "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(server_.requests().size(), sent);
}

TEST_F(HttpRequestTest, GivenSessionServesSeveralRequests) {
  // Belongs to the caller and has to outlive the calls that are given its address.
  platform::HttpSession session;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(httpRequest(server_.url("/s"), {.session = &session}), "ok");
  }
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(HttpRequestTest, RequestsRunOnSeveralThreadsAtOnce) {
  CannedResponse setting;
  setting.headers = {{"Set-Cookie", "s=1; path=/"}};
  server_.respond("/t", setting);
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized while they run. Each thread writes to its own
  // element only, so the strings need no lock.
  std::vector<std::string> cookies(4);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is captured by reference and outlives the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        // Starts each round from the same text, so the last round alone decides the result checked
        // at the end.
        cookies[t] = "t=" + std::to_string(t);
        httpRequest(server_.url("/t"), {.requestCookies = &cookies[t]});
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Four threads with five requests each make 20, so none was lost or sent twice.
  EXPECT_EQ(server_.requests().size(), 20u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(cookies[t], "s=1; t=" + std::to_string(t));
  }
}

#ifndef _WIN32
// Under Wine the client trusts only the system store, so TLS is tested natively.
TEST(HttpRequestTlsTest, ReachesATlsServerTrustedThroughTheTestAuthority) {
  auto certificates = testing::testCertificates();
  ASSERT_TRUE(certificates.has_value());
  testing::HttpTestServer server(certificates->server);
  // Has to be in place before the first request, as the server's certificate is issued by the test
  // authority.
  ASSERT_TRUE(platform::setHttpTestCertificateAuthority(certificates->authority));
  int status = 0;
  EXPECT_EQ(httpRequest(server.url("/tls"), {.status = &status}), "ok");
  EXPECT_EQ(status, 200);
  platform::setHttpTestCertificateAuthority("");
  // The same request now fails, which shows that the earlier success rested on the installed
  // authority and that the certificate is really checked.
  EXPECT_EQ(httpRequest(server.url("/tls"), {.status = &status}), "");
  EXPECT_EQ(status, 0);
}
#endif

}  // namespace
}  // namespace vantor::services
