// PendingGroupList: "待记录.txt", the chat groups that wait for a binding.
//
// The file holds entries openid + "/" with nothing between them, newest
// first; the same openid may stand several times. Readers split the text at
// "/": a trailing piece without "/" is no entry (it is kept by the edits), and
// empty pieces are no entries. An openid that is empty or holds "/" is never
// added, removed or found.
//
// Every operation takes a held PendingListLock, so that each read-modify-write
// of the file is one transaction among all of the process's editors.
//
// Thread-safe under the lock. PendingListLock is not recursive: a thread that
// holds one must not make another.
#ifndef VANTOR_CORE_PENDING_GROUP_LIST_H_
#define VANTOR_CORE_PENDING_GROUP_LIST_H_

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace vantor::core {

// How long an editor waits for the list before it gives up.
inline constexpr std::chrono::milliseconds kPendingListLockTimeout{15000};

// The process's one lock around every edit of the pending list. A caller that
// does not get it in time holds nothing and must not edit the list.
class PendingListLock {
 public:
  explicit PendingListLock(std::chrono::milliseconds timeout = kPendingListLockTimeout);
  ~PendingListLock() = default;
  PendingListLock(const PendingListLock&) = delete;
  PendingListLock& operator=(const PendingListLock&) = delete;

  bool held() const { return lock_.owns_lock(); }

 private:
  std::unique_lock<std::timed_mutex> lock_;
};

class PendingGroupList {
 public:
  explicit PendingGroupList(std::string_view dataDirectory);

  // Each REQUIRES: `lock.held()`; with a lock that is not held nothing is read
  // or written and the results are those of an empty list.

  // Writes openid + "/" before the file's old bytes.
  void add(const PendingListLock& lock, std::string_view openid) const;
  // Drops every entry equal to `openid`.
  void remove(const PendingListLock& lock, std::string_view openid) const;
  // True when the list has no entry.
  bool isEmpty(const PendingListLock& lock) const;
  // The first entry's openid; the empty text for an empty list.
  std::string newest(const PendingListLock& lock) const;
  // True when an entry equals `openid`.
  bool isPending(const PendingListLock& lock, std::string_view openid) const;
  // Deletes the file (a missing file is no error).
  void deleteFile(const PendingListLock& lock) const;

 private:
  std::string path_;
};

}  // namespace vantor::core

#endif  // VANTOR_CORE_PENDING_GROUP_LIST_H_
