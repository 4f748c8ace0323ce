/*
 * Builds a small JSON message and sends it over the shared relay client. When the document cannot
 * be created the builder returns the empty text, which the sender takes as nothing to send.
 */
#include "core/refresh_request.h"

#include "core/program_globals.h"
#include "json/json_document.h"

namespace vantor::core {

std::string refreshRequestText(std::string_view uin, std::string_view group,
                               std::string_view appId) {
  json::JsonDocument request;
  if (!request.create())
    return std::string();
  request.setString("code", kRefreshRequestCode);
  request.setString("Uin", uin);
  request.setString("Group", group);
  request.setString("AppID", appId);
  return request.toJson();
}

void sendRefreshRequest(std::string_view uin, std::string_view group, std::string_view appId) {
  const std::string text = refreshRequestText(uin, group, appId);
  if (!text.empty())
    relayClient().sendTextTo(text);
}

}  // namespace vantor::core
