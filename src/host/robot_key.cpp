#include "host/robot_key.h"

#include "json/json_document.h"

namespace vantor::host {

RobotKey::RobotKey(std::string_view text) {
  // A text that does not parse leaves the document empty; every key then
  // reads as the empty text, which is what a call sends for it.
  json::HostJsonDocument document;
  document.parse(text);
  api_ = document.getText("api");
  pluginId_ = document.getText("plugin_id");
  msgId_ = document.getText("msg_id");
  eventId_ = document.getText("event_id");
  appId_ = document.getText("app_id");
}

}  // namespace vantor::host
