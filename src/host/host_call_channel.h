// The call of a host's API routine.
//
// Every numbered call of both hosts ends here: the `api` text of the caller's
// `RobotKey` names the routine, which takes the request text and returns a
// reply text. The routine is called only when its address is one the host
// itself handed to this process (HostContext keeps that set): `RobotKey` texts
// are also read back from data files, and a stale or edited key must not make
// the plugin jump to an arbitrary address inside the host.
//
// Thread-safe: no state of its own; no lock is held while the host runs, so the
// host may call back into the plugin.
#ifndef VANTOR_HOST_HOST_CALL_CHANNEL_H_
#define VANTOR_HOST_HOST_CALL_CHANNEL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_routine.h"

namespace vantor::host {

// Returns the address that `apiText` writes: ASCII or full-width decimal digits
// only, at least one, with a value that fits an address and is not 0. Any other
// text gives 0.
uintptr_t parseRoutineAddress(std::string_view apiText);

// Returns the routine that `apiText` names when hostContext() trusts its
// address, or null: then there is no routine and no call is made.
platform::HostApiRoutine trustedHostRoutine(std::string_view apiText);

// Calls `routine` with `request` and returns a copy of its reply; a null reply
// gives the empty text. The host's buffer is only read, at once.
// REQUIRES: routine is not null.
std::string callHostApi(platform::HostApiRoutine routine, const std::string& request);

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_CALL_CHANNEL_H_
