// handleRelayRequest: runs one text the relay server sent, on a pool worker.
//
// The text is a RelayRequest JSON object: code "7" forgets a binding; "4",
// "5" and "3" send a video, a voice or a text, picture or card into the bound
// group once its reply context is fresh. Anything else is dropped silently.
//
// Thread-safe: several requests run at once, each with its own data; they
// share only the data files and the relay link.
#ifndef VANTOR_CORE_RELAY_REQUEST_HANDLER_H_
#define VANTOR_CORE_RELAY_REQUEST_HANDLER_H_

#include <string>

namespace vantor::core {

void handleRelayRequest(const std::string& text);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_REQUEST_HANDLER_H_
