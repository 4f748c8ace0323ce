/*
 * Passes raw request texts to handleRelayRequest and judges the result by two traces: the bytes of
 * the binding file and the lines logged at the host. The fixture writes a file with two bindings
 * before each test, so a request that acts removes one line, while a dropped one leaves the bytes
 * equal to kBindings.
 */
#include "core/relay_request_handler.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace vantor::core {
namespace {

using testing::CoreFixture;

constexpr std::string_view kBindings = "[102030]\r\n5001=openidA\r\n5002=openidB\r\n";

class RelayIntakeTest : public CoreFixture {
 protected:
  RelayIntakeTest() { writeDataFile("记录.txt", kBindings); }
};

// The second request gives AppID, code and Group as JSON numbers, which must act just like the
// strings.
TEST_F(RelayIntakeTest, CodeSevenForgetsTheGroupsBindingOnly) {
  for (std::string_view request : {R"({"AppID":"102030","code":"7","Group":"5001"})",
                                   R"({"AppID":102030,"code":7,"Group":5001})"}) {
    // The first pass has already removed 5001, so file and log start afresh for each request.
    writeDataFile("记录.txt", kBindings);
    host_.clearRequests();
    handleRelayRequest(std::string(request));
    EXPECT_EQ(readDataFile("记录.txt"), "[102030]\r\n5002=openidB\r\n") << request;
    EXPECT_EQ(logLines(), std::vector<std::string>{"重新绑定->5001"}) << request;
  }
}

TEST_F(RelayIntakeTest, WhatIsNoRequestOfTheRelayIsDroppedSilently) {
  const std::string_view dropped[] = {
      "",
      R"( {"AppID":"102030","code":"7","Group":"5001"})",   // a blank before "{"
      R"({"AppID":"102030","code":"7","Group":"5001")",     // not JSON
      R"([{"AppID":"102030","code":"7","Group":"5001"}])",  // not an object
      R"({"AppID":"102030","code":"8","Group":"5001"})",    // unknown code
      R"({"AppID":"102030","code":"07","Group":"5001"})",
      R"({"AppID":"102030","Group":"5001"})",
      R"({"AppID":"..","code":"7","Group":"5001"})",  // AppIDs that name no file of their own
      R"({"AppID":"a\\b","code":"7","Group":"5001"})",
      R"({"AppID":"a/b","code":"7","Group":"5001"})",
      R"({"AppID":"","code":"7","Group":"5001"})",
      R"({"code":"7","Group":"5001"})",
  };
  // The file isn't restored between passes, so the first failing request named in the output is
  // the one that changed it.
  for (std::string_view request : dropped) {
    handleRelayRequest(std::string(request));
    EXPECT_EQ(readDataFile("记录.txt"), kBindings) << request;
  }
  EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace vantor::core
