#include "host/robot_key.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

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

// The remembered texts of the process. One small table for every thread, not
// one per thread: a thread_local table would sit in every thread's static TLS
// (glibc takes that out of the thread's stack, and the pool's manager runs on
// a small one), and freeing one at thread exit is not safe under MinGW, whose
// thread_local destructors may run after the thread's TLS is gone. The lock is
// held only to compare and copy a few hundred bytes; never while parsing.
struct KeyCache {
  std::mutex lock;
  std::array<CacheEntry, kRobotKeyCacheEntries> entries{};
  uint32_t lastHit = 0;
  uint32_t nextVictim = 0;
};

KeyCache& keyCache() {
  // Never destroyed: host calls may still run while static destructors do.
  static KeyCache* const cache = new KeyCache();
  return *cache;
}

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
  if (text.empty()) {
    return false;
  }
  KeyCache& cache = keyCache();
  std::lock_guard<std::mutex> hold(cache.lock);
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
  KeyCache& cache = keyCache();
  std::lock_guard<std::mutex> hold(cache.lock);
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
