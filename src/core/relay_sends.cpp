/*
 * Carries out the video and message sends of a relay request, choosing the call by host kind and,
 * for messages, by "msg_type". A send first gathers its content from the request, then passes
 * sendWithOneResend a lambda that may run twice. Whatever sits inside the lambda is done again for
 * the resend, such as the openid lookup; whatever is read before it stays the same for both
 * attempts. The lambdas capture locals by reference, which holds because they run before the
 * sending function returns.
 */
#include "core/relay_sends.h"

#include <optional>
#include <string_view>

#include "core/group_binding_file.h"
#include "core/plugin_config.h"
#include "core/program_globals.h"
#include "core/relay_resend.h"
#include "host/bee_host_api.h"
#include "host/cz_host_api.h"
#include "host/host_adapter.h"
#include "host/host_context.h"
#include "platform/http_download.h"
#include "platform/http_transport.h"
#include "services/encoding_base64.h"
#include "services/text_count.h"

namespace vantor::core {
namespace {

using host::HostKind;

constexpr std::string_view kVideoFailureText = "发送视频消息失败!正在补发~\r\n";
constexpr std::string_view kPictureFailureText = "发送图片消息失败!正在补发~\r\n";
constexpr std::string_view kBigImageCardFailureText = "发送大图卡片消息失败!正在补发~\r\n";
constexpr std::string_view kVideoInvalidText = "视频文件无效~!";
constexpr std::string_view kPictureInvalidText = "图片文件失效~!已自动删除图片！";
constexpr std::string_view kShowSourcePrefix = "来源机器人：";

// The relay's "msg_type" values.
constexpr std::string_view kTextWithPicture = "0";
constexpr std::string_view kCard = "1";
constexpr std::string_view kBigImageCard = "2";
constexpr std::string_view kPictureOnly = "3";

void logForCurrentKey(std::string_view text) {
  std::string line(text);
  host::hostLog(host::hostContext().currentRobotKey(), line);
}

// What a send needs at every call: where the group's binding is read.
struct SendTarget {
  std::string dataDirectory;
  std::string appId;
  std::string group;

  // Looked up at each use, so a binding changed during the resend pause already applies to the
  // second attempt.
  std::string openid() const { return GroupBindingFile(dataDirectory).lookup(appId, group); }
};

SendTarget targetOf(const json::ScriptJson& request, const std::string& appId) {
  return {dataDirectory(), appId, request.getText("Group")};
}

// On Bee, empties "pic_url" when the picture gives no bytes, so that the send
// and its resend go without it.
void probePicture(json::ScriptJson& request) {
  if (host::hostContext().hostKind() != HostKind::kBee)
    return;
  const std::string url = request.getText("pic_url");
  // An empty URL returns before the probe, so a message without a picture costs no request and
  // logs no invalid picture.
  if (url.empty() || mediaGivesBytes(url))
    return;
  logForCurrentKey(kPictureInvalidText);
  // The deletion the log line speaks of is this emptying of the field; no file is touched. Callers
  // must read "pic_url" after the probe, or they would still send the dead link.
  request.setValue("pic_url", "");
}

bool holdsWebLink(std::string_view text) {
  // A link counts anywhere in the text, but only with its scheme; a bare domain does not.
  return services::countOccurrences(text, "http://") > 0 ||
         services::countOccurrences(text, "https://") > 0;
}

}  // namespace

bool mediaGivesBytes(const std::string& url) {
  platform::HttpSession session;
  platform::HttpTransportRequest probe;
  probe.url = url;
  // The host fetches the medium itself; one byte shows that it gives bytes,
  // also from a server that ignores the Range header.
  probe.headers = {{"Range", "bytes=0-0"}};
  probe.stopAfterBodyBytes = 1;
  const platform::HttpTransportResponse response = platform::sendHttpRequest(session, probe);
  // The status range takes in both 206, from a server that honours the Range, and 200 from one
  // that ignores it. A 2xx reply without a body, such as 204, still counts as giving no bytes.
  return response.complete && response.status >= 200 && response.status <= 299 &&
         !response.body.empty();
}

std::string relayMessageText(const json::ScriptJson& request, const std::string& dataDirectory) {
  std::string text = services::base64Decode(request.getText("content"));
  // The source line is added after decoding, because Uin comes as plain text and only "content" is
  // Base64.
  if (PluginConfig(dataDirectory).showSource())
    text = std::string(kShowSourcePrefix) + request.getText("Uin") + "\r\n" + text;
  return text;
}

void sendRelayVideo(json::ScriptJson& request, const std::string& appId, const std::string& robot) {
  const SendTarget target = targetOf(request, appId);
  const std::string url = request.getText("video_url");
  sendWithOneResend(
      robot, kVideoFailureText, FailureLogOrder::kLogThenPause,
      [&]() -> std::optional<std::string> {
        switch (host::hostContext().hostKind()) {
          case HostKind::kBee:
            // The probe runs again for a resend. On the first attempt nullopt ends the send with
            // neither the failure line nor a pause.
            if (!mediaGivesBytes(url)) {
              logForCurrentKey(kVideoInvalidText);
              return std::nullopt;
            }
            return host::BeeHostApi().sendGroupVideo(robot, target.openid(), url, true, false);
          case HostKind::kCz: {
            // Downloaded inside the lambda, so a resend fetches the video again instead of
            // repeating the same bytes.
            const std::string video = platform::httpDownload(url);
            return host::CzHostApi().sendGroupVideo(robot, target.openid(), video, false);
          }
          case HostKind::kNone:
            break;
        }
        // Without a host the empty reply counts as a failure, so the failure line, the pause and a
        // second pass still follow.
        return std::string();
      });
}

void sendRelayMessage(json::ScriptJson& request, const std::string& appId,
                      const std::string& robot) {
  const SendTarget target = targetOf(request, appId);
  const std::string text = relayMessageText(request, target.dataDirectory);
  // This kind also serves plain text: with an empty "pic_url" the probe returns at once and the
  // message goes out with an empty picture. A "msg_type" that matches none of the branches sends
  // nothing and logs nothing here.
  if (request.getText("msg_type") == kTextWithPicture) {
    probePicture(request);
    const std::string picture = request.getText("pic_url");
    sendWithOneResend(robot, kPictureFailureText, FailureLogOrder::kPauseThenLog, [&] {
      return std::optional<std::string>(
          host::sendGroupMessage(robot, target.openid(), text, picture, false, false));
    });
  } else if (request.getText("msg_type") == kCard) {
    const std::string display = request.getText("卡片外显");
    // Card sends are not checked and not repeated.
    if (host::hostContext().hostKind() == HostKind::kCz && holdsWebLink(text))
      host::CzHostApi().sendLinkArkCard(robot, target.openid(), display, text, false);
    else
      host::sendArkCard(robot, target.openid(), display, text, false);
  } else if (request.getText("msg_type") == kBigImageCard) {
    probePicture(request);
    const std::string title = request.getText("大标题");
    const std::string subtitle = request.getText("小标题");
    const std::string display = request.getText("卡片外显");
    const std::string picture = request.getText("pic_url");
    // Title, subtitle, display text and picture were copied above, after the probe, so both
    // attempts send the same card.
    sendWithOneResend(robot, kBigImageCardFailureText, FailureLogOrder::kLogThenPause, [&] {
      return std::optional<std::string>(host::sendBigImageCard(
          robot, target.openid(), title, subtitle, display, picture, {}, false));
    });
  } else if (request.getText("msg_type") == kPictureOnly) {
    probePicture(request);
    const std::string picture = request.getText("pic_url");
    // The decoded "content" is not passed on here; this kind sends the picture without text.
    sendWithOneResend(robot, kPictureFailureText, FailureLogOrder::kPauseThenLog, [&] {
      return std::optional<std::string>(
          host::sendGroupMessage(robot, target.openid(), {}, picture, true, false));
    });
  }
}

}  // namespace vantor::core
