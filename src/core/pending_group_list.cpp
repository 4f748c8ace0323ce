#include "core/pending_group_list.h"

#include <vector>

#include "core/data_directory.h"
#include "platform/files.h"
#include "services/file_routines.h"

namespace vantor::core {
namespace {

constexpr char kEntryEnd = '/';

// Never destroyed: a host thread may still be editing the list while static
// destructors run at process exit.
std::timed_mutex& pendingListMutex() {
  static auto* mutex = new std::timed_mutex();
  return *mutex;
}

// An openid that can be one entry of the list.
bool isEntryName(std::string_view openid) {
  return !openid.empty() && openid.find(kEntryEnd) == std::string_view::npos;
}

// Calls visit(entry) for each non-empty entry, newest first, until it returns
// false. The trailing piece without "/" is no entry.
template <typename Visit>
void forEachEntry(std::string_view text, Visit visit) {
  size_t begin = 0;
  for (size_t end = text.find(kEntryEnd); end != std::string_view::npos;
       begin = end + 1, end = text.find(kEntryEnd, begin)) {
    const std::string_view entry = text.substr(begin, end - begin);
    if (!entry.empty() && !visit(entry)) {
      return;
    }
  }
}

}  // namespace

PendingListLock::PendingListLock(std::chrono::milliseconds timeout)
    : lock_(pendingListMutex(), std::defer_lock) {
  // A deadline of the system clock waits in pthread_mutex_timedlock; a
  // duration would wait in pthread_mutex_clocklock, which ThreadSanitizer does
  // not see, so it would report every release as an unlock of a free mutex.
  // The wait is short and a holder keeps the lock only for a few file reads
  // and writes, so a jump of the system clock costs little.
  lock_.try_lock_until(std::chrono::system_clock::now() + timeout);
}

PendingGroupList::PendingGroupList(std::string_view dataDirectory)
    : path_(dataFilePath(dataDirectory, kPendingGroupListFileName)) {}

void PendingGroupList::add(const PendingListLock& lock, std::string_view openid) const {
  if (!lock.held() || !isEntryName(openid)) {
    return;
  }
  std::string text(openid);
  text.push_back(kEntryEnd);
  text.append(platform::readFileBytes(path_));
  // A failed replace leaves the list as it was, whole; the caller has nothing to undo.
  (void)platform::replaceFileBytes(path_, text);
}

void PendingGroupList::remove(const PendingListLock& lock, std::string_view openid) const {
  if (!lock.held() || !isEntryName(openid)) {
    return;
  }
  const std::string text = platform::readFileBytes(path_);
  std::string rest;
  rest.reserve(text.size());
  bool removed = false;
  size_t begin = 0;
  for (size_t end = text.find(kEntryEnd); end != std::string::npos;
       begin = end + 1, end = text.find(kEntryEnd, begin)) {
    const std::string_view entry = std::string_view(text).substr(begin, end - begin);
    if (entry == openid) {
      removed = true;
    } else {
      rest.append(entry).push_back(kEntryEnd);
    }
  }
  rest.append(text, begin);
  if (removed) {
    // A failed replace leaves the list as it was, whole; the caller has nothing to undo.
    (void)platform::replaceFileBytes(path_, rest);
  }
}

bool PendingGroupList::isEmpty(const PendingListLock& lock) const {
  return newest(lock).empty();
}

std::string PendingGroupList::newest(const PendingListLock& lock) const {
  if (!lock.held()) {
    return {};
  }
  const std::string text = platform::readFileBytes(path_);
  std::string first;
  forEachEntry(text, [&](std::string_view entry) {
    first = entry;
    return false;
  });
  return first;
}

bool PendingGroupList::isPending(const PendingListLock& lock, std::string_view openid) const {
  if (!lock.held() || !isEntryName(openid)) {
    return false;
  }
  const std::string text = platform::readFileBytes(path_);
  bool found = false;
  forEachEntry(text, [&](std::string_view entry) {
    found = entry == openid;
    return !found;
  });
  return found;
}

void PendingGroupList::deleteFile(const PendingListLock& lock) const {
  if (lock.held()) {
    services::deleteFile(path_);
  }
}

}  // namespace vantor::core
