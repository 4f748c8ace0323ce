// The host's ordinary events: a button pressed in a group (INTERACTION_CREATE)
// and the bot added to a group (GROUP_ADD_ROBOT). They keep the pending list
// and the group's reply-window record, and send the configured button message.
//
// Thread-safe: runs on the host's thread; shares only the data files.
#ifndef VANTOR_CORE_HOST_EVENTS_H_
#define VANTOR_CORE_HOST_EVENTS_H_

#include <string_view>

#include "host/host_context.h"

namespace vantor::core {

// The body of Bee_收到通常事件 and cz_通常事件; `host` is the host whose entry
// point was called. Returns 0.
int handleHostEvent(host::HostKind host, std::string_view robotKey, std::string_view groupOpenid,
                    std::string_view eventKind);

// Records an interaction in the group: the bot's reply-window record of
// `groupOpenid` gets `robotKey` and the core clock's local time. An empty
// openid records nothing.
void recordInteraction(std::string_view robotKey, std::string_view groupOpenid);

}  // namespace vantor::core

#endif  // VANTOR_CORE_HOST_EVENTS_H_
