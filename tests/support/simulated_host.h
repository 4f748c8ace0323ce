// A scripted stand-in for a host framework's API routine, for tests.
//
// The routine records every request it receives and answers with the reply
// scripted for the request's call number (a text, or a null pointer). Like a
// real host it answers from a buffer of its own that the next call on the same
// thread overwrites, so a caller that reads a reply late sees the wrong text.
// Media blocks named in the requests of chosen calls are read at once and kept,
// as a host keeps them, and released when the SimulatedHost goes.
//
// One SimulatedHost is active at a time (the routine is a plain function); its
// recording is thread-safe.
#ifndef VANTOR_TESTS_SUPPORT_SIMULATED_HOST_H_
#define VANTOR_TESTS_SUPPORT_SIMULATED_HOST_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_routine.h"

namespace vantor::testing {

// Returns the fields of `request` between its separators; the call number is
// fields[0]. A trailing separator gives a last, empty field.
std::vector<std::string> splitRequest(std::string_view request, std::string_view separator);

// Returns a JSON object text with the members given, each written as a string.
std::string robotKeyJson(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members);

class SimulatedHost {
 public:
  // A block of media as the host found it in a request.
  struct MediaBlock {
    uintptr_t address;
    std::string bytes;
  };

  explicit SimulatedHost(std::string_view separator);
  ~SimulatedHost();
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;

  platform::HostApiRoutine routine() const;
  uintptr_t routineAddress() const;
  // The routine's address as the host writes it into a RobotKey's "api".
  std::string apiText() const;

  // Scripts the reply for `callNumber`; nullopt answers with a null pointer.
  void setReply(int callNumber, std::optional<std::string> reply);
  // The reply for call numbers without a script; the empty text at first.
  void setDefaultReply(std::optional<std::string> reply);
  // The media address of `callNumber`'s requests is at fields[fieldIndex], its
  // byte count after it.
  void takeMediaAt(int callNumber, size_t fieldIndex);

  // Calls `observer` with every request inside the host's routine, before it
  // answers, as a host that reads a named file during the call would. Not
  // under the recording's lock: the observer may call back into the host.
  void observeRequests(std::function<void(std::string_view request)> observer);

  std::vector<std::string> requests() const;
  // The fields of every request of call `callNumber`, oldest first.
  std::vector<std::vector<std::string>> callsOf(int callNumber) const;
  std::string lastRequest() const;
  size_t callCount() const;
  std::vector<MediaBlock> media() const;
  void clearRequests();

 private:
  static const char* VANTOR_HOST_API_CALL answer(const char* request);
  const char* handle(const char* request);

  std::string separator_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  std::map<int, std::optional<std::string>> replies_;
  std::optional<std::string> defaultReply_ = std::string();
  std::map<int, size_t> mediaFields_;
  std::function<void(std::string_view)> observer_;
  std::vector<MediaBlock> media_;
};

}  // namespace vantor::testing

#endif  // VANTOR_TESTS_SUPPORT_SIMULATED_HOST_H_
