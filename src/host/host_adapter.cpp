#include "host/host_adapter.h"

#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_context.h"
#include "json/script_json.h"
#include "services/text_replace.h"

namespace vantor::host {
namespace {

// The cz host puts the bot's application id into every RobotKey. Read through
// ScriptJson, as the host's own scripts read it (a number in JavaScript's
// spelling, not as written), so the id matches what the scripts key the bot
// by; the calls' field A sends the key's value as written instead.
std::string czAppIdOf(std::string_view robotKey) {
  json::ScriptJson key;
  key.parse(robotKey);
  return key.getText("app_id");
}

}  // namespace

void hostLog(std::string_view robotKey, std::string& text) {
  HostContext& context = hostContext();
  context.setCurrentRobotKey(robotKey);
  // replaceText walks GBK characters, so an ASCII byte that ends a two-byte
  // character never starts a match; an empty prefix changes nothing.
  text = services::replaceText(text, kImageUploadUrlPrefix, kImageUrlPlaceholderPrefix,
                               {.caseSensitive = true});
  switch (context.hostKind()) {
    case HostKind::kBee:
      BeeHostApi().logToHost(robotKey, text);
      break;
    case HostKind::kCz:
      CzHostApi().logToHost(robotKey, text);
      break;
    case HostKind::kNone:
      break;
  }
}

std::string getAppId(std::string_view robotKey) {
  switch (hostContext().hostKind()) {
    case HostKind::kBee:
      return BeeHostApi().getBotAppId(robotKey);
    case HostKind::kCz:
      return czAppIdOf(robotKey);
    case HostKind::kNone:
      break;
  }
  return "0";
}

std::string sendButtonMessage(std::string_view robotKey, std::string_view groupOpenid,
                              std::string_view buttonId) {
  switch (hostContext().hostKind()) {
    case HostKind::kBee:
      return BeeHostApi().sendButtonMessage(robotKey, groupOpenid, buttonId, false);
    case HostKind::kCz:
      return CzHostApi().sendButtonMessage(robotKey, groupOpenid, buttonId, false);
    case HostKind::kNone:
      break;
  }
  return std::string();
}

std::string sendGroupMessage(std::string_view robotKey, std::string_view groupOpenid,
                             std::string_view text, std::string_view pictureUrl, bool flag,
                             bool activeMessage) {
  switch (hostContext().hostKind()) {
    case HostKind::kBee:
      return BeeHostApi().sendGroupMessage(robotKey, groupOpenid, text, pictureUrl, flag,
                                           activeMessage);
    case HostKind::kCz:
      return CzHostApi().sendGroupMessage(robotKey, groupOpenid, text, pictureUrl, flag,
                                          activeMessage);
    case HostKind::kNone:
      break;
  }
  return std::string(kNoHostReply);
}

std::string sendArkCard(std::string_view robotKey, std::string_view groupOpenid,
                        std::string_view display, std::string_view content, bool activeMessage) {
  switch (hostContext().hostKind()) {
    case HostKind::kBee:
      return BeeHostApi().sendArkCard(robotKey, groupOpenid, display, content, activeMessage);
    case HostKind::kCz:
      return CzHostApi().sendArkCard(robotKey, groupOpenid, display, content, activeMessage);
    case HostKind::kNone:
      break;
  }
  return std::string(kNoHostReply);
}

std::string sendBigImageCard(std::string_view robotKey, std::string_view groupOpenid,
                             std::string_view title, std::string_view subtitle,
                             std::string_view display, std::string_view pictureUrl,
                             std::string_view sixth, bool activeMessage) {
  switch (hostContext().hostKind()) {
    case HostKind::kBee:
      return BeeHostApi().sendBigImageCard(robotKey, groupOpenid, title, subtitle, display,
                                           pictureUrl, sixth, activeMessage);
    case HostKind::kCz:
      return CzHostApi().sendBigImageCard(robotKey, groupOpenid, title, subtitle, display,
                                          pictureUrl, sixth, activeMessage);
    case HostKind::kNone:
      break;
  }
  return std::string(kNoHostReply);
}

}  // namespace vantor::host
