#include "host/robot_key.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vantor::host {
namespace {

constexpr size_t kFieldCount = 5;

std::string RobotKeyFields::*const kFieldMembers[kFieldCount] = {
    &RobotKeyFields::api, &RobotKeyFields::pluginId, &RobotKeyFields::msgId,
    &RobotKeyFields::eventId, &RobotKeyFields::appId};

// One remembered text and its values, packed into one block: the text, then
// the five values one after the other.
struct CacheEntry {
  uint32_t textSize;  // 0: unused (the empty text is never remembered)
  std::array<uint16_t, kFieldCount> valueSizes;
  std::array<char, kRobotKeyCacheEntryBytes> bytes;
};

struct ThreadCache {
  std::array<CacheEntry, kRobotKeyCacheEntries> entries;
  uint32_t lastHit;
  uint32_t nextVictim;
};

// Plain data on purpose: the runtime frees a thread's copy with the thread and
// no destructor runs at thread exit, where MinGW may run thread_local
// destructors after the thread's TLS is gone (which corrupted the heap once).
static_assert(std::is_trivially_destructible_v<ThreadCache>);
thread_local ThreadCache threadCache;

bool holds(const CacheEntry& entry, std::string_view text) {
  return entry.textSize == text.size() &&
         std::memcmp(entry.bytes.data(), text.data(), text.size()) == 0;
}

void copyOut(const CacheEntry& entry, RobotKeyFields& fields) {
  const char* next = entry.bytes.data() + entry.textSize;
  for (size_t i = 0; i < kFieldCount; ++i) {
    (fields.*kFieldMembers[i]).assign(next, entry.valueSizes[i]);
    next += entry.valueSizes[i];
  }
}

bool lookUp(std::string_view text, RobotKeyFields& fields) {
  ThreadCache& cache = threadCache;
  if (text.empty()) {
    return false;
  }
  if (holds(cache.entries[cache.lastHit], text)) {
    copyOut(cache.entries[cache.lastHit], fields);
    return true;
  }
  for (uint32_t i = 0; i < kRobotKeyCacheEntries; ++i) {
    if (i != cache.lastHit && holds(cache.entries[i], text)) {
      cache.lastHit = i;
      copyOut(cache.entries[i], fields);
      return true;
    }
  }
  return false;
}

void remember(std::string_view text, const RobotKeyFields& fields) {
  size_t total = text.size();
  for (size_t i = 0; i < kFieldCount; ++i) {
    total += (fields.*kFieldMembers[i]).size();
  }
  if (text.empty() || total > kRobotKeyCacheEntryBytes) {
    return;
  }
  ThreadCache& cache = threadCache;
  const uint32_t slot = cache.nextVictim;
  cache.nextVictim = (slot + 1) % kRobotKeyCacheEntries;
  CacheEntry& entry = cache.entries[slot];
  char* next = entry.bytes.data();
  std::memcpy(next, text.data(), text.size());
  next += text.size();
  for (size_t i = 0; i < kFieldCount; ++i) {
    const std::string& value = fields.*kFieldMembers[i];
    std::memcpy(next, value.data(), value.size());
    next += value.size();
    entry.valueSizes[i] = static_cast<uint16_t>(value.size());
  }
  entry.textSize = static_cast<uint32_t>(text.size());
  cache.lastHit = slot;
}

}  // namespace

RobotKey::RobotKey(std::string_view text) {
  if (lookUp(text, fields_)) {
    return;
  }
  if (!readRobotKeyDirect(text, fields_)) {
    fields_ = readRobotKeyByDocument(text);
  }
  remember(text, fields_);
}

}  // namespace vantor::host
