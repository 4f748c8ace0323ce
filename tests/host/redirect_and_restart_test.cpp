/*
 * Tests how a redirect target is found and how the host process is restarted. Targets are checked
 * first as plain header text, then through BeeHostApi and CzHostApi against a loopback server. The
 * restart is checked as command text and, where VANTOR_RESTART_CHILD names a helper program on
 * Windows, by really running it. There the test learns what happened only from marker files the
 * helper leaves beside itself, so old ones must be cleared before it starts.
 */
#include "host/redirect_and_restart.h"

#include <gtest/gtest.h>

#include <string>

#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "support/http_test_server.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/detached_program.h"
#endif

namespace vantor::host::testing {
namespace {

TEST(RedirectTest, TargetFromHeaderText) {
  struct Case {
    const char* headers;
    const char* expected;
  };
  // Header names match in any letter case and the first Location wins, but a longer name that
  // merely ends in Location must not match. A relative target comes back as written, without its
  // outer blanks.
  const Case cases[] = {
      {"HTTP/1.1 302 Found\r\nLocation: http://a.example/x\r\nServer: s\r\n\r\n",
       "http://a.example/x"},
      {"HTTP/1.1 301\r\nlocation:http://b/\r\n", "http://b/"},
      {"HTTP/1.1 301\r\nLOCATION:   /relative?q=1  \r\n", "/relative?q=1"},
      {"HTTP/1.1 200 OK\r\nServer: s\r\n\r\n", "  fallback "},
      {"", "  fallback "},
      {"HTTP/1.1 302\r\nContent-Location: http://wrong/\r\nLocation: http://right/\r\n",
       "http://right/"},
      {"HTTP/1.1 200\r\nContent-Location: http://wrong/\r\n", "  fallback "},
      {"HTTP/1.1 302\r\nX-Location: http://wrong/\r\n", "  fallback "},
      {"HTTP/1.1 302\r\nLocation: http://first/\r\nLocation: http://second/\r\n", "http://first/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    // The fallback goes in with blanks around it and must come back trimmed.
    const std::string expected = std::string(c.expected) == "  fallback " ? "fallback" : c.expected;
    EXPECT_EQ(redirectTargetFromHeaders(c.headers, "  fallback "), expected);
  }
}

TEST(RedirectTest, TrimBlanksRemovesOnlyBlanks) {
  EXPECT_EQ(trimBlanks("  a\t "), "a\t");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(trimBlanks(""), "");
  EXPECT_EQ(trimBlanks("\r\na b\r\n"), "\r\na b\r\n");
  EXPECT_EQ(trimBlanks("　a　"), "　a　");
}

TEST(RedirectTest, ResolvesAgainstALoopbackServer) {
  vantor::testing::HttpTestServer server;
  server.respond("/moved", {302, {{"Location", server.url("/target")}}, "moved"});
  server.respond("/content", {302,
                              {{"Content-Location", "http://127.0.0.1:1/wrong"},
                               {"location", "  http://127.0.0.1:1/right"}},
                              ""});
  server.respond("/plain", {200, {}, "ok"});
  const BeeHostApi bee;
  const CzHostApi cz;
  EXPECT_EQ(bee.resolveRedirect(server.url("/moved")), server.url("/target"));
  EXPECT_EQ(cz.resolveRedirect(server.url("/moved")), server.url("/target"));
  // The redirect is read, never followed.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(cz.resolveRedirect(server.url("/content")), "http://127.0.0.1:1/right");
  // An answer without Location gives the caller's own address back, trimmed; a failed connection
  // gives it back too.
  EXPECT_EQ(bee.resolveRedirect(" " + server.url("/plain") + " "), server.url("/plain"));
  EXPECT_EQ(bee.resolveRedirect("http://127.0.0.1:1/unreachable"),
            "http://127.0.0.1:1/unreachable");
}

TEST(RestartTest, CommandText) {
  EXPECT_EQ("cmd /c " + restartCommand(4321, "C:\\Host", "Host.exe"),
            "cmd /c taskkill /f /pid 4321 &start \"\" \"C:\\Host\\Host.exe\" &exit");
  // Process id 0 switches to killing by image name, and the start command then leaves the
  // directory out.
  EXPECT_EQ(restartCommand(0, "C:\\Host", "Host.exe"),
            "taskkill /f /im \"Host.exe\" &start \"\" \"Host.exe\" &exit");
}

#ifndef _WIN32
TEST(RestartTest, NativeBuildRunsNothing) {
  EXPECT_FALSE(restartHost());
  EXPECT_FALSE(BeeHostApi().restartHost());
  EXPECT_FALSE(CzHostApi().restartHost());
}
#endif

#if defined(_WIN32) && defined(VANTOR_RESTART_CHILD)
std::string childMarker(const char* name) {
  std::string path = VANTOR_RESTART_CHILD;
  // Keeps the separator. With no separator, npos + 1 wraps to 0 and the marker name becomes
  // relative to the working directory.
  path.resize(path.find_last_of("\\/") + 1);
  return path + "restart_child." + name;
}

// The process id a marker holds; 0 while it is not written.
DWORD markerId(const char* name) {
  unsigned long id = 0;
  if (std::FILE* file = std::fopen(childMarker(name).c_str(), "rb")) {
    // The helper creates the file before it writes the id, so an empty file counts as not written
    // yet and polling goes on.
    if (std::fscanf(file, "%lu", &id) != 1) {
      id = 0;
    }
    std::fclose(file);
  }
  return id;
}

DWORD waitForMarker(const char* name) {
  // 300 tries 50 ms apart give up after about 15 seconds.
  for (int i = 0; i < 300; ++i) {
    if (const DWORD id = markerId(name)) {
      return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

TEST(RestartTest, KillsTheProcessAndStartsItsExecutableAgain) {
  // A leftover "first" marker would make the helper take its first start for the second one and
  // never ask for a restart.
  for (const char* name : {"first", "second", "survived", "refused"}) {
    std::remove(childMarker(name).c_str());
  }
  ASSERT_TRUE(platform::startHiddenProgram(std::string("\"") + VANTOR_RESTART_CHILD + "\""));
  const DWORD first = waitForMarker("first");
  ASSERT_NE(first, 0u);
  const DWORD second = waitForMarker("second");
  ASSERT_NE(second, 0u) << "refused: " << markerId("refused");
  EXPECT_NE(second, first);
  // OpenProcess fails if the first process is already gone, and then there is nothing to wait for.
  // A process that slept out its 20 seconds instead of being killed would leave "survived", which
  // is checked next.
  if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, first)) {
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  EXPECT_EQ(markerId("survived"), 0u);
  EXPECT_EQ(markerId("refused"), 0u);
  for (const char* name : {"first", "second"}) {
    std::remove(childMarker(name).c_str());
  }
}
#endif

}  // namespace
}  // namespace vantor::host::testing
