/*
 * Checks how the relay address is obtained from a shared note. The pure parts come first: the
 * request body and URL, then the rules for share key, host and relay address. The fixture tests
 * after them write 配置.ini into a data directory and call lookUpRelayAddress, which yields either
 * an address or a reason for failure. The last group, not built on Windows, runs that lookup
 * against a local HTTPS server and inspects the request it recorded.
 */
#include "core/relay_address.h"

#include <gtest/gtest.h>

#include <regex>

#include "core_fixture.h"
#include "platform/codec.h"
#include "platform/http_transport.h"
#include "platform/http_transport_testing.h"
#include "support/http_test_server.h"
#include "support/http_test_server_certificates.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;

// The two inner objects as the note service defines them, unescaped.
constexpr std::string_view kInnerHeader =
    R"({"seq":#SEQ#,"type":1,"cmd":12002,"appid":30113,"version":3,"major_version":3,)"
    R"("minor_version":3,"fix_version":3,"wx_openid":"","user_flag":0})";
// #SHARE_PWD# stands without quotes because it is filled with the JSON word null, while
// #SHARE_KEY# sits inside quotes because it is a string.
constexpr std::string_view kInnerBody =
    R"({"ReqMsg_body":{"ext_req_head":{"token_info":{"token_type":0,"login_key_type":1,)"
    R"("login_key_value":""},"language_info":{"language_type":2052}},)"
    R"(".weiyun.WeiyunShareViewMsgReq_body":{"share_pwd":#SHARE_PWD#,"share_key":"#SHARE_KEY#"}}})";

// Escapes quotes only. That is enough to put the two inner objects into a JSON string, since they
// hold no backslashes or control characters.
std::string escapedQuotes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The inner objects travel as JSON strings, not as nested objects, hence the quotes around them
// and the escaped ones within. Values are filled in after the escaping, so seq and key must not
// need any themselves.
std::string expectedRequest(std::string_view seq, std::string_view key) {
  std::string text = "{\"req_header\":\"" + escapedQuotes(kInnerHeader) + "\",\"req_body\":\"" +
                     escapedQuotes(kInnerBody) + "\"}";
  text = replaced(text, "#SEQ#", seq);
  text = replaced(text, "#SHARE_KEY#", key);
  return replaced(text, "#SHARE_PWD#", "null");
}

TEST(ShareNoteRequest, IsTheTemplateWithItsThreePlaceholdersFilled) {
  const std::string body = shareNoteRequest("17356789012341234", "Ab12Cd34");
  EXPECT_EQ(body, expectedRequest("17356789012341234", "Ab12Cd34"));
  EXPECT_EQ(body.find(' '), std::string::npos);
  // These two fragments are written out by hand, so a mistake in the helpers that build the
  // expected text would still show. The sequence number has no quotes, the key has escaped ones.
  EXPECT_NE(body.find(R"(\"seq\":17356789012341234,)"), std::string::npos);
  EXPECT_NE(body.find(R"(\"share_pwd\":null,\"share_key\":\"Ab12Cd34\")"), std::string::npos);
}

// The time stamp is a bare query part without a name or value sign, and a port in the host is
// carried into the URL.
TEST(ShareNoteRequest, UrlEndsWithTheTimeStampAfterTheUnderscore) {
  EXPECT_EQ(shareNoteUrl("notes.example.net:8443", "1735678901234"),
            "https://notes.example.net:8443/webapp/json/weiyunShareNoLogin/"
            "WeiyunShareView?g_tk=0&_1735678901234");
}

TEST(ShareNoteSettingsCheck, ShareKeyIsEightAsciiLettersOrDigits) {
  for (std::string_view good : {"Ab12Cd34", "00000000", "zzzzzzzz"}) {
    EXPECT_TRUE(isValidShareKey(good)) << good;
  }
  // Several of these are eight bytes long, so only the check of each character can refuse them. A
  // quote would end the JSON string the key is placed in. The literal is split before 34 because a
  // hex escape would otherwise swallow those digits.
  for (std::string_view bad : {"", "Ab12Cd3", "Ab12Cd345", "Ab12Cd3-", "Ab12 Cd3", "Ab12Cd3\"",
                               "Ab12\xb0\xa1"
                               "34",
                               "Ab12Cd3\n"}) {
    EXPECT_FALSE(isValidShareKey(bad)) << bad;
  }
}

TEST(ShareNoteSettingsCheck, HostIsANameOrIpv4WithAnOptionalPort) {
  for (std::string_view good : {"localhost", "share.example.net", "a-b.example", "127.0.0.1",
                                "127.0.0.1:8443", "notes.example.net:1", "x:65535"}) {
    EXPECT_TRUE(isValidShareNoteHost(good)) << good;
  }
  // The host goes straight into a URL, so whatever would start a path, query, user part or new
  // header line is refused. Ports run from 1 to 65535 without a leading zero. Names made of
  // numbers alone must be a full IPv4 address: 1.2.3 is too short, 300 is too large and 01 has a
  // leading zero.
  for (std::string_view bad :
       {"",           "host/path",    "host?x=1",    "user@host",   "host:",     "host:0",
        "host:65536", "host:08",      "host:80:81",  "-host.net",   "host-.net", "a..b",
        ".host",      "host.",        "300.1.1.1",   "1.2.3",       "01.2.3.4",  "[::1]",
        "host name",  "host\r\nX: y", "h\xb0\xa1st", "https://host"}) {
    EXPECT_FALSE(isValidShareNoteHost(bad)) << bad;
  }
}

// Blanks and line ends around the address are cut off, but one inside it refuses the whole text,
// as does a control character such as 0x7f. The scheme matches in upper or lower case, and the
// accepted text keeps its spelling.
TEST(RelayAddressCheck, AcceptsOnlyTrimmedWsAddressesWithoutBlanks) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> accepted;
  };
  const Case cases[] = {
      {"ws://relay.example:9000/ws?key=", "ws://relay.example:9000/ws?key="},
      {"  wss://relay.example/\r\n", "wss://relay.example/"},
      {"WSS://Relay.Example/", "WSS://Relay.Example/"},
      {"Ws://h/", "Ws://h/"},
      {"http://relay.example/", std::nullopt},
      {"relay.example:9000", std::nullopt},
      {"ws://relay.example/a b", std::nullopt},
      {"ws://relay.example/\r\nline", std::nullopt},
      {"ws://relay.example/\t", "ws://relay.example/"},
      {"ws://relay\x7f.example/", std::nullopt},
      {"json 解析失败", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> accepted = acceptRelayAddress(c.text);
    // A mismatch has to end the test here, because c.accepted is read below without a check of its
    // own.
    ASSERT_EQ(accepted.has_value(), c.accepted.has_value()) << c.text;
    if (accepted) {
      EXPECT_EQ(*accepted, *c.accepted);
    }
  }
}

class ShareNoteSettingsTest : public CoreFixture {};

// Each call sees the file as it is at that moment, so the key added by the second write shows up
// without any reset. A value missing from the file stays empty and does not spoil the one that is
// there.
TEST_F(ShareNoteSettingsTest, TheSettingsFileOverridesEachValueOnItsOwn) {
  // This build has no built-in values.
  EXPECT_EQ(shareNoteSettings(dataDirectory()).host, "");
  writeDataFile("配置.ini", "[ShareNote]\r\nHost=notes.example.net\r\n");
  ShareNoteSettings settings = shareNoteSettings(dataDirectory());
  EXPECT_EQ(settings.host, "notes.example.net");
  EXPECT_EQ(settings.shareKey, "");
  writeDataFile("配置.ini", "[ShareNote]\r\nHost=notes.example.net\r\nKey=Ab12Cd34\r\n");
  settings = shareNoteSettings(dataDirectory());
  EXPECT_EQ(settings.shareKey, "Ab12Cd34");
}

// One bad value is enough: the second text has a valid host and a key of five characters, the
// third a valid key and a host with a path. All three texts lead to the same reason.
TEST_F(ShareNoteSettingsTest, InvalidSettingsMakeNoRequestAndSayWhy) {
  for (std::string_view ini : {"", "[ShareNote]\r\nHost=127.0.0.1:1\r\nKey=short\r\n",
                               "[ShareNote]\r\nHost=127.0.0.1/x\r\nKey=Ab12Cd34\r\n"}) {
    writeDataFile("配置.ini", ini);
    const RelayAddressLookup lookup = lookUpRelayAddress(dataDirectory());
    EXPECT_FALSE(lookup.address) << ini;
    EXPECT_EQ(lookup.failure, kShareNoteSettingsInvalid) << ini;
  }
}

#ifndef _WIN32
// Under Wine the HTTP client trusts only the system store, so the note
// service over TLS is reached natively here.
class ShareNoteServiceTest : public CoreFixture {
 protected:
  // The order matters. The server needs its certificate to start, the client must trust the
  // authority before the first lookup, and the settings can be written only once the server's port
  // is known.
  void SetUp() override {
    certificates_ = vantor::testing::testCertificates();
    ASSERT_TRUE(certificates_.has_value());
    server_ = std::make_unique<vantor::testing::HttpTestServer>(certificates_->server);
    ASSERT_TRUE(platform::setHttpTestCertificateAuthority(certificates_->authority));
    writeDataFile("配置.ini", "[ShareNote]\r\nHost=127.0.0.1:" + std::to_string(server_->port()) +
                                  "\r\nKey=Ab12Cd34\r\n");
  }
  // The authority is set outside the fixture, so it would stay in force for later tests if it were
  // not reset.
  void TearDown() override { platform::setHttpTestCertificateAuthority(""); }

  // The path is given without its query, which carries a time stamp that differs between requests.
  // A test may call this again for its next case, and that lookup then expects the newer reply.
  void reply(int status, std::string body) {
    vantor::testing::CannedResponse response;
    response.status = status;
    response.body = std::move(body);
    server_->respond("/webapp/json/weiyunShareNoLogin/WeiyunShareView", std::move(response));
  }

  // Declared before server_, so it is destroyed after the server that was started with it.
  std::optional<vantor::testing::TestCertificates> certificates_;
  std::unique_ptr<vantor::testing::HttpTestServer> server_;
};

// The HTML is put into the JSON string unescaped, so it must not contain quotes or backslashes.
std::string noteReply(std::string_view htmlUtf8) {
  return R"({"data":{"rsp_body":{"RspMsg_body":{"note_list":[{"html_content":")" +
         std::string(htmlUtf8) + R"("}]}}}})";
}

// The address is taken from HTML: the paragraph tags go and &amp; becomes a plain &, so
// ?a=1&amp;key= is read as ?a=1&key=.
TEST_F(ShareNoteServiceTest, SendsTheRequestAsTheServiceExpectsIt) {
  reply(200, noteReply("<p>ws://127.0.0.1:9/ws?a=1&amp;key=</p>"));
  const RelayAddressLookup lookup = lookUpRelayAddress(dataDirectory());
  ASSERT_TRUE(lookup.address) << lookup.failure;
  EXPECT_EQ(*lookup.address, "ws://127.0.0.1:9/ws?a=1&key=");

  const vantor::testing::RecordedRequest request = server_->lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_TRUE(std::regex_match(
      request.target,
      std::regex(R"(/webapp/json/weiyunShareNoLogin/WeiyunShareView\?g_tk=0&_\d{13})")))
      << request.target;
  EXPECT_EQ(request.header("Cookie"), "wyctoken=0");
  EXPECT_EQ(request.header("content-type"), "application/json;charset=UTF-8");
  // The sequence number differs from call to call, so it is picked out of the body, checked for
  // its 17 digits and used to build the expected request. The match points into request.body, so
  // request has to outlive it.
  std::smatch seq;
  ASSERT_TRUE(std::regex_search(request.body, seq, std::regex(R"(\\"seq\\":(\d+),)")));
  EXPECT_EQ(seq[1].length(), 17);
  EXPECT_EQ(request.body, expectedRequest(seq[1].str(), "Ab12Cd34"));
}

// The HTTP status gives no reason of its own: a 500 with an empty body is reported as not JSON.
// Valid JSON without the note is a missing address. A note with the wrong scheme, or with a second
// paragraph after the address, is an invalid one.
TEST_F(ShareNoteServiceTest, RepliesWithoutAnAddressGiveTheirReasons) {
  struct Case {
    int status;
    std::string body;
    std::string_view failure;
  };
  const Case cases[] = {
      {200, "<html>not json</html>", kShareNoteNotJson},
      {500, "", kShareNoteNotJson},
      {200, R"({"data":{"rsp_body":{}}})", kRelayAddressMissing},
      {200, noteReply("<p>http://127.0.0.1:9/</p>"), kRelayAddressInvalid},
      {200, noteReply("<p>ws://127.0.0.1:9/a</p><p>b</p>"), kRelayAddressInvalid},
  };
  for (const Case& c : cases) {
    reply(c.status, c.body);
    const RelayAddressLookup lookup = lookUpRelayAddress(dataDirectory());
    EXPECT_FALSE(lookup.address) << c.body;
    EXPECT_EQ(lookup.failure, c.failure) << c.body;
  }
}

TEST_F(ShareNoteServiceTest, TheNoteIsReadAsUtf8) {
  // The escapes fix the bytes sent as UTF-8 whatever encoding the string literals are compiled in,
  // while the expected address uses the literal encoding.
  reply(200, noteReply("ws://127.0.0.1:9/\xe4\xb8\xad?k="));  // 中
  const RelayAddressLookup lookup = lookUpRelayAddress(dataDirectory());
  ASSERT_TRUE(lookup.address) << lookup.failure;
  EXPECT_EQ(*lookup.address, "ws://127.0.0.1:9/中?k=");
}
#endif

}  // namespace
}  // namespace vantor::core
