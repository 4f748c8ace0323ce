/*
 * Plays the host's side of a plain function callback. The static answer() finds the current
 * SimulatedHost through activeHost and passes the request to handle(), which records it, copies
 * its media and chooses the reply under lock_, then runs the observer and writes the reply without
 * the lock. Replies go into a buffer that belongs to the calling thread, so different threads do
 * not overwrite each other's. While no object is registered, callers get a null pointer.
 */
#include "support/simulated_host.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/heap.h"

namespace vantor::testing {
namespace {

std::atomic<SimulatedHost*> activeHost{nullptr};

// The host's reply buffers, one per thread, reused by every call on it. They
// live on the heap: a 64 KB thread_local array would swell the static TLS
// block, which glibc carves out of every thread's stack, so that threads
// started with a small stack reservation (the pool's manager) could no longer
// be created. They are kept by thread id and never freed, rather than owned by
// a thread_local object, because MinGW's thread_local destructors may run after
// the thread's TLS is gone and corrupt the heap.
constexpr size_t kReplyCapacity = 1 << 16;
thread_local char* replyBuffer = nullptr;
thread_local size_t replyLength = 0;

// The mutex and the map are allocated once and never deleted, so threads that still run while the
// process exits can use them. A later thread that gets a reused id finds the earlier buffer
// instead of allocating another.
char* replyBufferOfThisThread() {
  static auto* const lock = new std::mutex();
  static auto* const buffers = new std::map<std::thread::id, std::unique_ptr<char[]>>();
  std::lock_guard<std::mutex> hold(*lock);
  std::unique_ptr<char[]>& buffer = (*buffers)[std::this_thread::get_id()];
  if (!buffer) {
    buffer = std::make_unique<char[]>(kReplyCapacity);
  }
  return buffer.get();
}

const char* writeReply(const std::string& reply) {
  if (replyBuffer == nullptr) {
    replyBuffer = replyBufferOfThisThread();
    replyLength = 0;
  }
  // Blot out the previous reply first, so a late reader cannot still find it.
  std::memset(replyBuffer, 'X', replyLength);
  // Replies longer than 65535 bytes are cut, leaving room for the terminating zero. The length is
  // kept so that the next call knows how much to blot out.
  replyLength = std::min(reply.size(), kReplyCapacity - 1);
  std::memcpy(replyBuffer, reply.data(), replyLength);
  replyBuffer[replyLength] = '\0';
  return replyBuffer;
}

// Reads the leading digits only: "12ab" gives 12. Text without leading digits, or a number too
// large for 64 bits, leaves 0.
uint64_t parseDecimal(std::string_view text) {
  uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// The result has at least one field, even for an empty request, which is why handle() may read
// fields[0] unchecked. The separator must not be empty, or the search would match in place and the
// loop would not advance.
std::vector<std::string> splitRequest(std::string_view request, std::string_view separator) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t at = request.find(separator); at != std::string_view::npos;
       at = request.find(separator, from)) {
    fields.emplace_back(request.substr(from, at - from));
    from = at + separator.size();
  }
  fields.emplace_back(request.substr(from));
  return fields;
}

// Keys and values are written without escaping, so they must not contain quotes, backslashes or
// control characters.
std::string robotKeyJson(
    std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  std::string json = "{";
  for (const auto& [key, value] : members) {
    if (json.size() > 1)
      json += ",";
    json.append("\"").append(key).append("\":\"").append(value).append("\"");
  }
  return json + "}";
}

SimulatedHost::SimulatedHost(std::string_view separator) : separator_(separator) {
  activeHost.store(this);
}

// The host is unregistered first, so new calls get a null pointer. The recorded blocks are
// released with heapFree, so takeMediaAt() must name fields whose addresses come from that heap.
SimulatedHost::~SimulatedHost() {
  activeHost.store(nullptr);
  for (const MediaBlock& block : media_) {
    platform::heapFree(reinterpret_cast<void*>(block.address));
  }
}

platform::HostApiRoutine SimulatedHost::routine() const {
  return &SimulatedHost::answer;
}

uintptr_t SimulatedHost::routineAddress() const {
  return reinterpret_cast<uintptr_t>(routine());
}

std::string SimulatedHost::apiText() const {
  return std::to_string(routineAddress());
}

void SimulatedHost::setReply(int callNumber, std::optional<std::string> reply) {
  std::lock_guard<std::mutex> hold(lock_);
  replies_[callNumber] = std::move(reply);
}

void SimulatedHost::setDefaultReply(std::optional<std::string> reply) {
  std::lock_guard<std::mutex> hold(lock_);
  defaultReply_ = std::move(reply);
}

void SimulatedHost::takeMediaAt(int callNumber, size_t fieldIndex) {
  std::lock_guard<std::mutex> hold(lock_);
  mediaFields_[callNumber] = fieldIndex;
}

void SimulatedHost::observeRequests(std::function<void(std::string_view request)> observer) {
  std::lock_guard<std::mutex> hold(lock_);
  observer_ = std::move(observer);
}

std::vector<std::string> SimulatedHost::requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

// Must not hold lock_ itself, because requests() takes it and the mutex is not recursive. The call
// number is compared as text, so a request starting with "07" is not listed under 7.
std::vector<std::vector<std::string>> SimulatedHost::callsOf(int callNumber) const {
  const std::string number = std::to_string(callNumber);
  std::vector<std::vector<std::string>> calls;
  for (const std::string& request : requests()) {
    std::vector<std::string> fields = splitRequest(request, separator_);
    if (!fields.empty() && fields[0] == number) {
      calls.push_back(std::move(fields));
    }
  }
  return calls;
}

std::string SimulatedHost::lastRequest() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_.empty() ? std::string() : requests_.back();
}

size_t SimulatedHost::callCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_.size();
}

std::vector<SimulatedHost::MediaBlock> SimulatedHost::media() const {
  std::lock_guard<std::mutex> hold(lock_);
  return media_;
}

void SimulatedHost::clearRequests() {
  std::lock_guard<std::mutex> hold(lock_);
  requests_.clear();
}

const char* VANTOR_HOST_API_CALL SimulatedHost::answer(const char* request) {
  SimulatedHost* host = activeHost.load();
  return host == nullptr ? nullptr : host->handle(request);
}

const char* SimulatedHost::handle(const char* request) {
  std::optional<std::string> reply;
  std::function<void(std::string_view)> observer;
  {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.emplace_back(request);
    const std::vector<std::string> fields = splitRequest(request, separator_);
    const int callNumber = static_cast<int>(parseDecimal(fields[0]));
    // Both the address and the count after it must be present. With fieldIndex 1, a request of the
    // three fields 12, 4096 and 3 passes (1 + 1 < 3) and means 3 bytes at address 4096; without
    // the count it is skipped.
    if (auto media = mediaFields_.find(callNumber);
        media != mediaFields_.end() && media->second + 1 < fields.size()) {
      const auto address = static_cast<uintptr_t>(parseDecimal(fields[media->second]));
      const auto count = static_cast<size_t>(parseDecimal(fields[media->second + 1]));
      if (address != 0) {
        // The bytes are copied during the call, so later changes to the block do not show in
        // media(). The address is kept for the destructor to release.
        media_.push_back({address, std::string(reinterpret_cast<const char*>(address), count)});
      }
    }
    // A scripted nullopt is an entry of its own and gives a null pointer; only a call number
    // without an entry falls back to the default.
    const auto scripted = replies_.find(callNumber);
    reply = scripted != replies_.end() ? scripted->second : defaultReply_;
    observer = observer_;
  }
  // The reply is already chosen here, so a setReply() made by the observer counts from the next
  // call on.
  if (observer) {
    observer(request);
  }
  // Written after the observer has run: if the observer calls the host on this thread, that inner
  // reply uses the same buffer and would overwrite this one.
  return reply.has_value() ? writeReply(*reply) : nullptr;
}

}  // namespace vantor::testing
