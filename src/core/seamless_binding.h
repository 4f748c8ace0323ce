// SeamlessBinding: binds a relay group number that has no binding yet to the
// chat group that most recently asked for one (the newest entry of the
// pending list), so that a relay request can reach a group whose users have
// only pressed a button.
//
// The pending-list lock is held only for one check-take-bind-remove; the
// pauses between tries run outside it, so host events and other binders are
// never held up by a binder that waits for a pending group. Under the lock the
// binding is read again: a number that another request bound meanwhile is
// left as it is, and no second pending group is used up for it.
//
// Thread-safe: several binders and the host events' edits of the pending
// list run at once, ordered by PendingListLock.
#ifndef VANTOR_CORE_SEAMLESS_BINDING_H_
#define VANTOR_CORE_SEAMLESS_BINDING_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::core {

// A binder tries the lock at most this many times per request, with a pause
// between failed tries (about 15 s in all); then it goes on unbound.
inline constexpr int kBindingLockTries = 300;
inline constexpr int64_t kBindingLockPauseMilliseconds = 50;
// It looks at the pending list at most this many times, a pause apart.
inline constexpr int kBindingTries = 20;
inline constexpr int64_t kBindingTryPauseMilliseconds = 100;

// Binds [appId] `group` to the newest pending openid, logs "无感绑定->" +
// group + "->" + openid and removes that openid from the pending list.
// Returns the openid it bound; the empty text when it bound nothing (the list
// stayed empty, the lock did not come, or the number was bound meanwhile).
std::string seamlessBinding(std::string_view dataDirectory, std::string_view appId,
                            std::string_view group);

}  // namespace vantor::core

#endif  // VANTOR_CORE_SEAMLESS_BINDING_H_
