// The harness itself: the simulated host against the small test library, and
// the TLS front with its authority trusted as the plugin's host trusts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness/build_paths.h"
#include "harness/host_process.h"
#include "harness/media_server.h"
#include "harness/relay_server.h"
#include "harness/share_note_service.h"
#include "platform/http_transport.h"

namespace vantor::e2e {
namespace {

constexpr std::string_view kTestInit = "测试_初始化";
constexpr std::string_view kTestFive = "测试_五参";

// The separator is added only once text is non-empty, so the first field must not be empty or its
// separator is lost. Later empty fields are kept: {"8", "b", ""} ends with a separator.
std::string czRequest(std::initializer_list<std::string_view> fields) {
  std::string text;
  for (std::string_view field : fields) {
    if (!text.empty())
      text += hostSeparator(HostFlavour::kCz);
    text += field;
  }
  return text;
}

// Each test gets a new fixture object and with it a host process of its own, so scripted replies
// and recorded calls do not carry over. The test library is loaded and initialised before the test
// body runs.
class SimulatedHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.running());
    ASSERT_TRUE(host_.load(testPluginLibrary()));
    EntryResult info = host_.call(kTestInit, {host_.robotKey()}, true);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.text, R"({"name":"test"})");
  }
  HostProcess host_{HostFlavour::kCz};
};

TEST_F(SimulatedHostTest, RecordsCallsSplitAtTheSeparatorWithThreadAndTime) {
  // The comparisons below are strict, so a second of slack on both sides keeps clock rounding from
  // failing them.
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  ASSERT_TRUE(host_.waitForLog("loaded"));
  host_.setReply(7, "hello");
  EntryResult result = host_.call(kTestFive, {czRequest({"7", "a"}), czRequest({"8", "b", ""}),
                                              std::nullopt, std::nullopt, "e"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, 2005u);  // two null arguments, a five-byte reply

  std::vector<HostCall> calls = host_.calls();
  // One call was made before this test called kTestFive, and its two requests add one each. Call 8
  // is recorded before call 7 although it is the second argument.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].number(), 1);
  EXPECT_EQ(calls[1].fields, (std::vector<std::string>{"8", "b", ""}));
  EXPECT_EQ(calls[2].fields, (std::vector<std::string>{"7", "a"}));
  EXPECT_EQ(calls[2].sequence, 2u);
  // The library sent call 8 from a thread of its own, call 7 from the host's.
  EXPECT_EQ(calls[0].thread, calls[2].thread);
  EXPECT_NE(calls[1].thread, calls[2].thread);
  for (const HostCall& call : calls) {
    EXPECT_GT(call.time, before);
    EXPECT_LT(call.time, std::chrono::system_clock::now() + std::chrono::seconds(1));
  }
}

TEST_F(SimulatedHostTest, AnswersFromScriptsIncludingANullReply) {
  struct Case {
    std::optional<std::string> reply;
    uintptr_t expected;
  };
  // The one null argument adds 1000 and the reply adds its length, so the results are 1003, 1999
  // and 1000. The 999 for a null reply is what tells it from an empty one.
  for (const Case& c : {Case{"abc", 3}, Case{std::nullopt, 999}, Case{"", 0}}) {
    host_.setReply(7, c.reply);
    EntryResult result = host_.call(kTestFive, {czRequest({"7"}), std::nullopt, "c", "d", "e"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, 1000 + c.expected) << c.reply.value_or("(null)");
  }
  // Number 9 has no scripted reply, so it gets the default; with no null argument the result is
  // just the four bytes of "four".
  host_.setDefaultReply("four");
  EXPECT_EQ(host_.call(kTestFive, {czRequest({"9"}), "", "", "", ""}).value, 4u);
}

TEST_F(SimulatedHostTest, ReportsMissingExportsAndEndsWithTheExitCode) {
  // A failed lookup must leave the host usable: the calls that follow go to the same process.
  // exit() comes last because it ends that process.
  EXPECT_FALSE(host_.call("cz_不存在", {"a"}).ok);
  std::optional<ProcessCounts> counts = host_.counts();
  ASSERT_TRUE(counts.has_value());
  EXPECT_GE(counts->threads, 2u);  // the command thread and the input reader
  EXPECT_GT(counts->handles, 0u);
  EXPECT_TRUE(host_.freeLibrary());
  EXPECT_EQ(host_.exit(7), 7);
}

// The blocks themselves come only from the plugin's heap (voice_test.cpp);
// here the fields that name none.
TEST_F(SimulatedHostTest, RecordsNoBytesForBlockFieldsThatNameNoBlock) {
  struct Case {
    std::string_view address;
    std::string_view count;
    bool readable;
  };
  // Zero bytes at address 0 are readable as an empty block, while five bytes there are not. An
  // address that is not a number, or empty fields, must give an unreadable record rather than
  // none.
  for (const Case& c : {Case{"0", "0", true}, Case{"0", "5", false}, Case{"12x", "3", false},
                        Case{"", "", false}}) {
    // Set-up and the earlier cases leave their own calls in the list, so only the growth by one is
    // checked.
    const size_t before = host_.calls().size();
    ASSERT_TRUE(host_
                    .call(kTestFive, {czRequest({"4", "p", "G", c.address, c.count, "假", ""}),
                                      std::nullopt, "", "", ""})
                    .ok);
    const std::vector<HostCall> calls = host_.calls();
    ASSERT_EQ(calls.size(), before + 1);
    ASSERT_TRUE(calls.back().handed.has_value()) << c.address;
    EXPECT_EQ(calls.back().handed->readable, c.readable) << c.address;
    EXPECT_EQ(calls.back().handed->length, 0u);
  }
  // A call that hands over nothing carries no record of bytes.
  ASSERT_TRUE(
      host_.call(kTestFive, {czRequest({"2", "p", "G", "0", "0"}), std::nullopt, "", "", ""}).ok);
  EXPECT_FALSE(host_.calls().back().handed.has_value());
}

TEST(SimulatedBeeHostTest, ReadsTheFileThatAVoiceCallNamesInsideTheCall) {
  HostProcess host(HostFlavour::kBee);
  ASSERT_TRUE(host.running());
  ASSERT_TRUE(host.load(testPluginLibrary()));
  ASSERT_TRUE(host.call(kTestInit, {host.robotKey()}).ok);
  std::error_code error;
  std::filesystem::create_directories(host.dataDirectory(), error);
  // The length 7 is given because the literal holds zero bytes, and a string built from the bare
  // pointer would end after "ID3\x04".
  const std::string bytes = std::string("ID3\x04\x00\x00\x00", 7) + "and more than sixteen bytes";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the host reads it.
  std::ofstream(host.dataDirectory() / u8"语音.mp3", std::ios::binary) << bytes;

  // Builds the request by hand because czRequest joins with the other host's separator. The last
  // recorded call is returned, so nothing else may call the host in between.
  auto voiceCall = [&](std::string_view gbkName) {
    const std::string separator(hostSeparator(HostFlavour::kBee));
    const std::string request = "36" + separator + "p" + separator + "G" + separator +
                                host.gbkDataPath(gbkName) + separator + "1" + separator;
    EXPECT_TRUE(host.call(kTestFive, {request, std::nullopt, "", "", ""}).ok);
    return host.calls().back();
  };
  const HostCall present = voiceCall("语音.mp3");
  ASSERT_TRUE(present.handed.has_value());
  EXPECT_TRUE(present.handed->holds(bytes));
  // The text is longer than 16 bytes on purpose: head must stop at 16 while the hash covers the
  // whole file.
  EXPECT_EQ(present.handed->head, bytes.substr(0, 16));
  EXPECT_EQ(present.handed->hash, hostBytesHash(bytes));
  // A file that does not exist still produces a record, only an unreadable one.
  const HostCall missing = voiceCall("没有.mp3");
  ASSERT_TRUE(missing.handed.has_value());
  EXPECT_FALSE(missing.handed->readable);
}

// Both hosts are alive at the same time, so their folders have to differ while in use. The data
// folder lies exactly two levels below the run folder.
TEST(HostProcessTest, EachRunHasItsOwnFolderWithTheHostInIt) {
  HostProcess first(HostFlavour::kBee);
  HostProcess second(HostFlavour::kBee);
  ASSERT_TRUE(first.running());
  EXPECT_NE(first.runDirectory(), second.runDirectory());
  EXPECT_TRUE(std::filesystem::exists(first.runDirectory() / simulatedHostProgram().filename()));
  EXPECT_EQ(first.dataDirectory().parent_path().parent_path(), first.runDirectory());
}

// Wine's certificate chain engine reads the Root store once per process: the
// authority is installed before the first request, and the untrusted case is a
// second service whose authority nobody installed.
TEST(ShareNoteServiceTest, AnswersOverTlsOnlyWithItsAuthorityTrusted) {
  ShareNoteService service;
  ShareNoteService stranger;
  ASSERT_TRUE(service.ready());
  ASSERT_TRUE(stranger.ready());
  // Nothing connects to this address; it is only carried as text. Its "&" makes the reply go
  // through the entity step of normalReply().
  const std::string address = "ws://127.0.0.1:1/relay?from=note&key=";
  service.setAddress(address);
  stranger.setAddress(address);
  testing::TrustedAuthority authority(service.front());
  ASSERT_TRUE(authority.installed());
#if !defined(_WIN32)
  // The requests are sent from this test process and not from a host process, so the variables are
  // set here.
  for (const auto& [name, value] : authority.hostEnvironment())
    setenv(name.c_str(), value.c_str(), 1);
#endif
  auto post = [](const ShareNoteService& to) {
    platform::HttpTransportRequest request;
    request.method = "POST";
    // One digit after "_" instead of 13, and no cookie or body set, so the same request also
    // serves to show that requestFaults() reports something.
    request.url = "https://" + to.host() + std::string(ShareNoteService::kPath) + "?g_tk=0&_1";
    request.timeoutMs = 10000;
    platform::HttpSession session;
    return platform::sendHttpRequest(session, request);
  };
  platform::HttpTransportResponse trusted = post(service);
  platform::HttpTransportResponse untrusted = post(stranger);
#if !defined(_WIN32)
  // The environment outlives the test, so the variable is removed before other tests in this
  // process run.
  unsetenv("SSL_CERT_FILE");
#endif
  ASSERT_TRUE(trusted.complete);
  EXPECT_EQ(trusted.status, 200);
  EXPECT_EQ(trusted.body, ShareNoteService::normalReply(address));
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_FALSE(ShareNoteService::requestFaults(service.requests()[0], "abcd1234").empty());
  EXPECT_FALSE(untrusted.complete);
  // The client gives up during the TLS handshake, so no HTTP request reaches the plain server
  // behind the front.
  EXPECT_TRUE(stranger.requests().empty());
}

TEST(RelayServerTest, KeepsItsPortAcrossStopAndRestart) {
  RelayServer relay;
  const std::uint16_t port = relay.port();
  // Port 0 would mean that the constructor never got a server, and the comparisons below would
  // prove nothing.
  ASSERT_NE(port, 0);
  relay.stop();
  // turnSilent() starts from the stopped state, while restart() has to replace a server that is
  // still listening, so both ways through start() are covered.
  relay.turnSilent();
  EXPECT_EQ(relay.port(), port);
  relay.restart();
  EXPECT_EQ(relay.port(), port);
  EXPECT_EQ(relay.address("/r/"), "ws://127.0.0.1:" + std::to_string(port) + "/r/");
}

TEST(MediaServerTest, ServesTheBytesItWasGiven) {
  MediaServer media;
  // Length 11 is 3 for "ID3", 3 for the control bytes and 5 for "voice"; without it the zero bytes
  // would cut the string short.
  const std::string bytes("ID3\x04\x00\x00voice", 11);
  media.serve("/v/1.mp3", bytes, "audio/mpeg");
  media.fail("/v/missing.mp3", 404);
  platform::HttpSession session;
  platform::HttpTransportRequest request;
  request.url = media.url("/v/1.mp3");
  platform::HttpTransportResponse response = platform::sendHttpRequest(session, request);
  ASSERT_TRUE(response.complete);
  EXPECT_EQ(response.body, bytes);
  request.url = media.url("/v/missing.mp3");
  EXPECT_EQ(platform::sendHttpRequest(session, request).status, 404);
  // The request answered with 404 is recorded like the successful one.
  EXPECT_EQ(media.requests().size(), 2u);
}

}  // namespace
}  // namespace vantor::e2e
