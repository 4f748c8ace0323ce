// RefreshRequest: the message that asks the relay server to bring about a
// fresh interaction in a group whose reply context is stale. Four string
// members in this order: "code" = "100", then the request's "Uin", "Group"
// and "AppID" texts unchanged (strings even when the request sent numbers).
//
// Thread-safe: keeps no state; the relay client is thread-safe.
#ifndef VANTOR_CORE_REFRESH_REQUEST_H_
#define VANTOR_CORE_REFRESH_REQUEST_H_

#include <string>
#include <string_view>

namespace vantor::core {

inline constexpr std::string_view kRefreshRequestCode = "100";

// Returns the compact JSON text of the refresh request.
std::string refreshRequestText(std::string_view uin, std::string_view group,
                               std::string_view appId);

// Sends the refresh request on the relay link. Nothing waits for an answer
// and a send that fails is not noticed: the caller watches the group's record.
void sendRefreshRequest(std::string_view uin, std::string_view group, std::string_view appId);

}  // namespace vantor::core

#endif  // VANTOR_CORE_REFRESH_REQUEST_H_
