/*
 * Runs httpDownload against a local server and checks its single result, the body bytes, where an
 * empty string stands for failure. The cases cover redirects, error statuses, addresses that are
 * no web URL, the size cap and the overall deadline. Each test sets up its own server and canned
 * responses first.
 */
#include "platform/http_download.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/http_test_server.h"

namespace vantor::platform {
namespace {

using testing::CannedResponse;

TEST(HttpDownloadTest, FetchesBodyBytesThroughRedirects) {
  testing::HttpTestServer server;
  // The explicit length 7 keeps the NUL after "PNG"; without it the string would end after four
  // bytes.
  std::string bytes("\x89PNG\0\x01\xff", 7);
  CannedResponse medium;
  medium.body = bytes;
  server.respond("/media.png", medium);
  CannedResponse moved;
  moved.status = 301;
  moved.headers = {{"Location", "/media.png"}};
  server.respond("/moved", moved);
  EXPECT_EQ(httpDownload(server.url("/media.png")), bytes);
  EXPECT_EQ(httpDownload(server.url("/moved")), bytes);
  EXPECT_EQ(server.lastRequest().method, "GET");
}

TEST(HttpDownloadTest, NoBytesOnAnyFailure) {
  testing::HttpTestServer server;
  CannedResponse missing;
  missing.status = 404;
  missing.body = "not found page";
  server.respond("/missing", missing);
  CannedResponse toFile;
  toFile.status = 302;
  toFile.headers = {{"Location", "file:///etc/hostname"}};
  server.respond("/to-file", toFile);
  for (std::string url :
       {server.url("/missing"), server.url("/to-file"), std::string("file:///etc/hostname"),
        std::string("not a url"), std::string("")}) {
    EXPECT_EQ(httpDownload(url), "") << url;
  }
}

TEST(HttpDownloadTest, SizeCapGivesNoBytesAboveIt) {
  testing::HttpTestServer server;
  CannedResponse big;
  big.body = std::string(100000, 'v');
  server.respond("/big", big);
  // The cap is inclusive: 100000 bytes pass a cap of 100000, and a cap of 99999 gives nothing, not
  // a shortened body.
  EXPECT_EQ(httpDownload(server.url("/big"), 100000).size(), 100000u);
  EXPECT_EQ(httpDownload(server.url("/big"), 99999), "");
  EXPECT_EQ(httpDownload(server.url("/big")).size(), 100000u);
}

// A server that keeps sending, slowly enough for ever, is cut off at the deadline.
TEST(HttpDownloadTest, TricklingServerIsCutOffAtTheDeadline) {
  testing::HttpTestServer server;
  CannedResponse trickle;
  trickle.body = std::string(40, 't');
  trickle.trickleMs = 200;  // 8 s in all, never a stall
  server.respond("/trickle", trickle);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(httpDownload(server.url("/trickle"), kDefaultDownloadSizeCap, 1), "");
  // The whole body would take 8 s, so ending below 4 s shows the 1 s deadline at work, with room
  // for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

  // Two bytes at the same pace fit into 5 s, so slowness alone is no failure.
  trickle.body = "tt";
  server.respond("/short", trickle);
  EXPECT_EQ(httpDownload(server.url("/short"), kDefaultDownloadSizeCap, 5), "tt");
}

}  // namespace
}  // namespace vantor::platform
