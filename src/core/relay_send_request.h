// The relay requests that send into a group (codes "4" video, "5" voice, "3"
// text, picture or card): the request log line, the group's binding (bound
// from the pending list when the request asks for it), the wait for a fresh
// reply context with one refresh request to the relay server, then the send.
//
// Thread-safe: runs on a pool worker; several requests run at once.
#ifndef VANTOR_CORE_RELAY_SEND_REQUEST_H_
#define VANTOR_CORE_RELAY_SEND_REQUEST_H_

#include <string>

#include "json/script_json.h"

namespace vantor::core {

enum class RelaySendKind {
  kVideo,    // code "4"
  kVoice,    // code "5"
  kMessage,  // code "3"
};

// Runs the loaded `request` of `kind` for the bot `appId` (already checked
// with isSafeDataFileName).
void runRelaySendRequest(RelaySendKind kind, json::ScriptJson& request, const std::string& appId);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_SEND_REQUEST_H_
