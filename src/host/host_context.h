// The process-wide state that the host adapters share with the plugin core.
//
// Which host loaded the plugin (`HostKind`), the last `RobotKey` an entry point
// or a log line used (`currentRobotKey`), and the set of API routine addresses
// that the host itself has handed to this process. The plugin core owns the
// one instance, `hostContext()`; the entry points set the kind and the key and
// trust the `api` address of every `RobotKey` they receive.
//
// Thread-safe: the kind is atomic; the key and the trusted set each sit under
// their own lock, held only while a text or an address is copied, and readers
// get copies of their own.
#ifndef VANTOR_HOST_HOST_CONTEXT_H_
#define VANTOR_HOST_HOST_CONTEXT_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vantor::host {

// Which host framework drives the plugin; kNone before any initialise.
enum class HostKind : int {
  kNone = 0,
  kBee = 1,
  kCz = 2,
};

class HostContext {
 public:
  HostContext() = default;
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  HostKind hostKind() const { return hostKind_.load(std::memory_order_acquire); }
  void setHostKind(HostKind kind) { hostKind_.store(kind, std::memory_order_release); }

  // Returns a copy of `currentRobotKey`.
  std::string currentRobotKey() const;

  // Replaces `currentRobotKey` with a copy of `robotKey`. The copy is made
  // before the old text goes, so `robotKey` may be a copy of the current key.
  void setCurrentRobotKey(std::string_view robotKey);

  // Trusts the `api` routine address that `robotKey` carries, if it carries a
  // well-formed one. Entry points call this with every key the host passes in.
  void trustRoutineOf(std::string_view robotKey);

  // Trusts one routine address. Null is never trusted.
  void trustRoutineAddress(uintptr_t address);

  // Returns true when `address` was trusted before.
  bool isTrustedRoutine(uintptr_t address) const;

 private:
  std::atomic<HostKind> hostKind_{HostKind::kNone};

  mutable std::mutex robotKeyLock_;
  std::string currentRobotKey_;

  mutable std::mutex routinesLock_;
  std::unordered_set<uintptr_t> trustedRoutines_;
};

// The process's one HostContext.
HostContext& hostContext();

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_CONTEXT_H_
