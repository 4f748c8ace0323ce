// A stand-in plugin for the simulated host's own tests: two exports with GBK
// names and the standard calling convention, which call the host's API routine
// the way the plugin does (the routine's address from the "api" member of the
// key text, the reply read at once).
//
// 测试_初始化(key): keeps the routine named by the key, logs through call 1 (cz fields)
//   and returns a text that stays valid.
// 测试_五参(request, threadRequest, c, d, e): sends `request` on the calling
//   thread and `threadRequest` on a thread of its own (when not null), and
//   returns 1000 times the number of null arguments plus the reply's length
//   (999 for a null reply).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/host_routine.h"

#if defined(_WIN32)
// The .def file names the exports.
#define TEST_EXPORT extern "C"
#define TEST_CALL __stdcall
#define TEST_NAME(bytes)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#define TEST_CALL
// The ELF symbol carries the GBK bytes of the name, as the plugin's exports do.
#define TEST_NAME(bytes) __asm__(bytes)
#endif

namespace {

vantor::platform::HostApiRoutine routine = nullptr;
const char kInfo[] = "{\"name\":\"test\"}";

vantor::platform::HostApiRoutine routineOf(const char* key) {
  const char* at = key != nullptr ? std::strstr(key, "\"api\":\"") : nullptr;
  if (at == nullptr)
    return nullptr;
  const uintptr_t address = static_cast<uintptr_t>(std::strtoull(at + 7, nullptr, 10));
  return reinterpret_cast<vantor::platform::HostApiRoutine>(address);
}

}  // namespace

// 测试_初始化
TEST_EXPORT uintptr_t TEST_CALL testInit(const char* key)
    TEST_NAME("\xb2\xe2\xca\xd4_\xb3\xf5\xca\xbc\xbb\xaf");
// 测试_五参
TEST_EXPORT uintptr_t TEST_CALL testFiveArguments(const char* request, const char* threadRequest,
                                                  const char* c, const char* d, const char* e)
    TEST_NAME("\xb2\xe2\xca\xd4_\xce\xe5\xb2\xce");

uintptr_t TEST_CALL testInit(const char* key) {
  routine = routineOf(key);
  if (routine != nullptr)
    routine("1%@#cheng#@%test%@#cheng#@%loaded");
  return reinterpret_cast<uintptr_t>(kInfo);
}

uintptr_t TEST_CALL testFiveArguments(const char* request, const char* threadRequest, const char* c,
                                      const char* d, const char* e) {
  uintptr_t nulls = 0;
  for (const char* argument : {request, threadRequest, c, d, e})
    nulls += argument == nullptr ? 1 : 0;
  if (routine == nullptr)
    return nulls * 1000;
  if (threadRequest != nullptr) {
    const std::string copy(threadRequest);
    std::thread([copy] { routine(copy.c_str()); }).join();
  }
  const char* reply = routine(request != nullptr ? request : "");
  return nulls * 1000 + (reply == nullptr ? 999 : std::strlen(reply));
}
