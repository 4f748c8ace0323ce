// The voice send of a code "5" relay request: the voice is downloaded into a
// cache file of its own in "缓存", converted to MP3 in place, sent (Bee: the
// file's path; cz: its bytes) with one resend, and the file deleted.
//
// Thread-safe: requests of the same second get cache files of their own.
#ifndef VANTOR_CORE_VOICE_SEND_H_
#define VANTOR_CORE_VOICE_SEND_H_

#include <string>

#include "json/script_json.h"

namespace vantor::core {

// Sends the voice of `request` ("Audio_url") into the group bound to its
// "Group" for `appId`, as a reply to the interaction of `robot`.
void sendVoice(json::ScriptJson& request, const std::string& appId, const std::string& robot);

}  // namespace vantor::core

#endif  // VANTOR_CORE_VOICE_SEND_H_
