// Test hooks of the WebSocket client (websocket_client.h), kept apart from it
// so that production code cannot reach them by accident.
//
// Thread-safe: each hook holds for the connection attempts started after it.
#ifndef VANTOR_PLATFORM_WEBSOCKET_CLIENT_TESTING_H_
#define VANTOR_PLATFORM_WEBSOCKET_CLIENT_TESTING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::platform {

// The native backend's name lookup for later attempts: the addresses (IP
// literals) for a host and port, none when the name does not resolve. An
// empty function restores the system's lookup. Returns false where the
// backend has no lookup of its own (WinHTTP resolves names itself).
using WebSocketNameLookup =
    std::function<std::vector<std::string>(const std::string& host, std::uint16_t port)>;
bool replaceWebSocketNameLookup(WebSocketNameLookup lookup);

// Trusts the PEM certificate authority `pem` for wss:// connections started
// later in this process. Returns false when the backend cannot.
bool trustWebSocketCertificateAuthority(std::string_view pem);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_WEBSOCKET_CLIENT_TESTING_H_
