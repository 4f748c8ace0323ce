// The sends of the relay requests for videos (code "4") and for texts,
// pictures and cards (code "3"), into the group bound to the request's
// "Group", as replies to the interaction whose RobotKey the group's record
// holds (`robot`). Every call is a passive reply (activeMessage false), and
// the target openid is read from the binding file anew before every call.
//
// The Bee host fetches media by URL itself, so its media are only probed
// first: a video that gives no bytes is not sent, a picture that gives none is
// dropped from the message. The cz host is handed the video's bytes.
//
// Thread-safe: runs on the request's worker; several sends run at once.
#ifndef VANTOR_CORE_RELAY_SENDS_H_
#define VANTOR_CORE_RELAY_SENDS_H_

#include <string>

#include "json/script_json.h"

namespace vantor::core {

// Sends the video of `request` ("video_url") with one resend.
void sendRelayVideo(json::ScriptJson& request, const std::string& appId, const std::string& robot);

// Sends the text, picture or card of `request` (kind in "msg_type"). May empty
// the request's "pic_url" when the Bee picture probe fails.
void sendRelayMessage(json::ScriptJson& request, const std::string& appId,
                      const std::string& robot);

// Returns the message text of a code "3" request: "content" Base64-decoded,
// with "来源机器人：" + Uin + CR LF before it when the show-source setting is on.
std::string relayMessageText(const json::ScriptJson& request, const std::string& dataDirectory);

// True when a GET of `url` gives body bytes. Asks only for the first byte and
// reads no more than that, also from a server that ignores the range.
bool mediaGivesBytes(const std::string& url);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_SENDS_H_
