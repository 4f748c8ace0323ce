// The voice send: download into a cache file of its own, conversion in place,
// the host's voice call with one resend, and the file gone afterwards.
#include "core/voice_send.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/group_binding_file.h"
#include "platform/files.h"
#include "services/time_stamp.h"
#include "support/http_test_server.h"
#include "test_clock.h"
#include "voice_fixture.h"

namespace vantor::core {
namespace {

using testing::amrVoice;
using testing::isMp3;
using testing::VoiceFixture;

// Fixture for sendVoice: the voice comes from a local HTTP server, the host is the base fixture's,
// and core runs on a test clock that reports each pause. The host kind is a constructor argument
// so that a derived class can run the same set-up on the other host.
class VoiceSendTest : public VoiceFixture {
 protected:
  explicit VoiceSendTest(host::HostKind kind = host::HostKind::kBee) : VoiceFixture(kind) {
    // A stored count of n means that requests[n - 1] was the last host call before the pause and
    // requests[n] the first after it, which is how a test proves the order.
    clock_.onPause([this](int64_t, size_t) {
      // Pauses may come from several threads, since one test runs two sends at once.
      std::lock_guard<std::mutex> hold(requestsLock_);
      requestsBeforePause_.push_back(host_.callCount());
    });
  }

  // A request for relay group `group` whose voice the server gives at `target`.
  json::ScriptJson request(std::string_view group, std::string_view audioUrl) {
    std::string escaped;
    // A backslash starts an escape in JSON, so a\b has to be written a\\b to parse back unchanged.
    // Nothing else is escaped: a URL given here must hold no double quote.
    for (char c : audioUrl) {
      escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    json::ScriptJson parsed;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(parsed.parse(R"({"code":"5","AppID":"app-1","Group":")" + std::string(group) +
                             R"(","Audio_url":")" + escaped + R"("})"));
    return parsed;
  }

  void serveVoice(const std::string& target, std::string bytes) {
    server_.respond(target, {.status = 200, .headers = {}, .body = std::move(bytes)});
  }

  std::string cacheFolder() const { return dataDirectory_ + "\\缓存"; }

  vantor::testing::HttpTestServer server_;
  testing::TestClock clock_{{2025, 6, 8, 10, 5, 3, 0}};
  // Declared after clock_, so it is destroyed first, while the clock it was given still exists.
  testing::ScopedCoreClock installed_{clock_};
  // For each pause, how many host requests were made before it (read once the
  // sends have returned).
  std::mutex requestsLock_;
  std::vector<size_t> requestsBeforePause_;
  const GroupBindingFile bindings_{dataDirectory_};
};

class CzVoiceSendTest : public VoiceSendTest {
 protected:
  // Call 4 is the cz voice call, and its field 3 is where the request names the bytes;
  // host_.media() hands them back to the tests.
  CzVoiceSendTest() : VoiceSendTest(host::HostKind::kCz) { host_.takeMediaAt(4, 3); }
};

TEST_F(VoiceSendTest, BeeGetsThePathOfTheConvertedFileWhichGoesAfterwards) {
  ASSERT_TRUE(bindings_.bind("app-1", "100", "group-A"));
  serveVoice("/v.amr", amrVoice(25, 1));
  std::string heldDuringCall;
  // The file is gone once sendVoice returns, so its content has to be read while the host call is
  // still running.
  host_.observeRequests([&](std::string_view request) {
    const std::vector<std::string> fields =
        vantor::testing::splitRequest(request, host::kBeeSeparator);
    if (fields[0] == "36") {
      heldDuringCall = platform::readFileBytes(fields[3]);
    }
  });
  // The file name carries a Unix second. One stamp before and one after the send cover the case
  // where the second changes in between, and either name is accepted below.
  const std::string before = services::unixTimeStamp(true);
  json::ScriptJson voice = request("100", server_.url("/v.amr"));
  sendVoice(voice, "app-1", robotKey());
  const std::string after = services::unixTimeStamp(true);

  const auto sends = calls(36);
  ASSERT_EQ(sends.size(), 1u) << "a success is not resent";
  EXPECT_EQ(sends[0][2], "group-A");
  const std::string& path = sends[0][3];
  // The data directory ends with a backslash: two stand before 缓存.
  EXPECT_TRUE(path == dataDirectory_ + "\\缓存\\qd_" + before + ".mp3" ||
              path == dataDirectory_ + "\\缓存\\qd_" + after + ".mp3")
      << path;
  EXPECT_EQ(sends[0][4], "1") << "the flag is true";
  EXPECT_TRUE(isMp3(heldDuringCall)) << "the file holds the MP3 while the host reads it";
  EXPECT_FALSE(platform::fileExists(path));
  EXPECT_EQ(testing::entryCount(cacheFolder()), 0);
  // The pause belongs to the resend, so a first send that succeeds must cause none.
  EXPECT_TRUE(clock_.pauses().empty());
}

TEST_F(VoiceSendTest, AFailedSendIsLoggedThenResentAfterThePause) {
  ASSERT_TRUE(bindings_.bind("app-1", "100", "group-A"));
  serveVoice("/v.amr", amrVoice(10, 2));
  // This reply counts as a failure. It stays set for the second call too, so exactly two sends
  // show that a failing resend is not tried again.
  host_.setReply(36, std::string("ROBOT1."));
  // The binding changes between the send and its resend: the resend reads it anew.
  host_.observeRequests([&](std::string_view request) {
    // The first request was already built with group-A when this runs, so the new binding can show
    // in the resend alone.
    if (request.starts_with("36")) {
      bindings_.bind("app-1", "100", "group-B");
    }
  });
  json::ScriptJson voice = request("100", server_.url("/v.amr"));
  sendVoice(voice, "app-1", robotKey());

  const auto sends = calls(36);
  ASSERT_EQ(sends.size(), 2u) << "one resend, whatever its reply";
  EXPECT_EQ(sends[0][2], "group-A");
  EXPECT_EQ(sends[1][2], "group-B");
  // The resend names the same file, so that file must outlive the pause and be deleted after the
  // second call.
  EXPECT_EQ(sends[1][3], sends[0][3]);
  const std::vector<std::string> texts = logs();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "发送语音消息失败!正在补发~\r\nROBOT1.");
  // Log, then pause: the pause comes after the failure line's request.
  const std::vector<std::string> requests = host_.requests();
  ASSERT_EQ(clock_.pauses(), std::vector<int64_t>{400});
  ASSERT_EQ(requestsBeforePause_.size(), 1u);
  const size_t before = requestsBeforePause_[0];
  // At least the failed send and its log line come before the pause. With a count of 2,
  // requests[1] is the log line and requests[2] the resend.
  ASSERT_GE(before, 2u);
  // The separator belongs to the prefix: "1" alone would also match call numbers such as 18.
  EXPECT_TRUE(requests[before - 1].starts_with("1" + std::string(host::kBeeSeparator)));
  EXPECT_TRUE(requests[before].starts_with("36"));
  EXPECT_EQ(testing::entryCount(cacheFolder()), 0);
}

TEST_F(CzVoiceSendTest, CzGetsTheMp3BytesWithTheFlagOff) {
  ASSERT_TRUE(bindings_.bind("app-1", "100", "group-A"));
  serveVoice("/v.amr", amrVoice(25, 3));
  json::ScriptJson voice = request("100", server_.url("/v.amr"));
  sendVoice(voice, "app-1", robotKey());

  const auto sends = calls(4);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0][2], "group-A");
  // Field 3 is the address and field 4 the byte count, so the flag stands in field 5; this text is
  // the host's word for false.
  EXPECT_EQ(sends[0][5], "假");
  ASSERT_EQ(host_.media().size(), 1u);
  EXPECT_TRUE(isMp3(host_.media()[0].bytes));
  EXPECT_EQ(testing::entryCount(cacheFolder()), 0);
}

TEST_F(CzVoiceSendTest, OnlyHttpUrlsAreFetched) {
  ASSERT_TRUE(bindings_.bind("app-1", "100", "group-A"));
  const std::string secret = scratch_.join("secret.txt");
  // The content opens with the AMR header, so the file would pass for a voice by its first bytes;
  // what has to keep it out is the scheme of its URL.
  ASSERT_TRUE(platform::writeFileBytes(secret, "#!AMR\nsecret"));
  std::string fileUrl = "file://";
  for (char c : secret) {
    fileUrl += c == '\\' ? '/' : c;
  }
  if (!fileUrl.starts_with("file:///")) {
    fileUrl.insert(7, "/");  // a drive letter
  }
  for (const std::string& url : {fileUrl, server_.url("/missing")}) {
    host_.clearRequests();
    server_.respond("/missing", {.status = 404, .headers = {}, .body = "no"});
    json::ScriptJson voice = request("100", url);
    sendVoice(voice, "app-1", robotKey());
    ASSERT_EQ(calls(4).size(), 1u) << url;
    // Nothing fetched: an empty file, sent as no bytes.
    for (const auto& block : host_.media()) {
      // clearRequests leaves the collected media in place, so the second round checks the blocks
      // of both URLs.
      EXPECT_EQ(block.bytes.find("secret"), std::string::npos);
    }
  }
  EXPECT_EQ(testing::entryCount(cacheFolder()), 0);
}

TEST_F(CzVoiceSendTest, RequestsOfOneSecondKeepTheirOwnFiles) {
  // A file of this second's name already stands (another request's, or a
  // leftover): it is neither used nor deleted.
  ASSERT_TRUE(platform::createDirectory(cacheFolder()));
  const long long now = std::stoll(services::unixTimeStamp(true));
  std::vector<std::string> standing;
  // Three consecutive seconds are occupied, so the sends below still meet a taken name when the
  // clock moves on by up to two seconds.
  for (long long second = now; second <= now + 2; ++second) {
    standing.push_back(cacheFolder() + "\\qd_" + std::to_string(second) + ".mp3");
    ASSERT_TRUE(platform::writeFileBytes(standing.back(), "other voice"));
  }
  ASSERT_TRUE(bindings_.bind("app-1", "100", "group-A"));
  ASSERT_TRUE(bindings_.bind("app-1", "200", "group-B"));
  serveVoice("/a.amr", amrVoice(25, 11));
  serveVoice("/b.amr", amrVoice(25, 12));

  // Two requests at once, into two groups, each with its own voice.
  std::thread second([&] {
    json::ScriptJson voice = request("200", server_.url("/b.amr"));
    sendVoice(voice, "app-1", robotKey());
  });
  json::ScriptJson voice = request("100", server_.url("/a.amr"));
  sendVoice(voice, "app-1", robotKey());
  // Joined before the results are read, as the thread uses this test's locals by reference.
  second.join();

  // Each group's voice alone, converted the same way.
  const auto sends = calls(4);
  ASSERT_EQ(sends.size(), 2u);
  const auto media = host_.media();
  ASSERT_EQ(media.size(), 2u);
  std::map<std::string, std::string> byGroup;
  // The two sends may reach the host in either order. Request i and media block i belong to the
  // same call, so the group in the request tells whose voice the block is.
  for (size_t i = 0; i < 2; ++i) {
    byGroup[sends[i][2]] = media[i].bytes;
  }
  host_.clearRequests();
  for (const auto& [group, target] : {std::pair{"100", "/a.amr"}, std::pair{"200", "/b.amr"}}) {
    json::ScriptJson alone = request(group, server_.url(target));
    sendVoice(alone, "app-1", robotKey());
  }
  const auto aloneMedia = host_.media();
  // Two blocks from the parallel sends and two from these; clearRequests does not drop the earlier
  // ones, so the new blocks are at 2 and 3.
  ASSERT_EQ(aloneMedia.size(), 4u);
  EXPECT_TRUE(isMp3(byGroup["group-A"]));
  EXPECT_EQ(byGroup["group-A"], aloneMedia[2].bytes);
  EXPECT_EQ(byGroup["group-B"], aloneMedia[3].bytes);
  // Without this difference the two comparisons above could not reveal swapped voices.
  EXPECT_NE(byGroup["group-A"], byGroup["group-B"]);
  for (const std::string& path : standing) {
    EXPECT_EQ(platform::readFileBytes(path), "other voice");
  }
  EXPECT_EQ(testing::entryCount(cacheFolder()), static_cast<int>(standing.size()));
}

}  // namespace
}  // namespace vantor::core
