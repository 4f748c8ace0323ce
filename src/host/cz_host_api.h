// CzHostApi: the plugin's binding to the cz host's API routine.
//
// One method per numbered call (1 to 36), shaped like BeeHostApi's: the
// caller's `RobotKey` first, then the call's own arguments in request order,
// and `activeMessage` for calls that carry msg_id and event_id. What sets cz
// apart: most requests end with the key's app_id, every request ends with a
// separator, flags of calls 4 and 12 are "真"/"假", and media go to the host
// as a memory block (address and byte count in the request) that the host
// keeps: the plugin never releases it. A block is made only for a call that is
// made. Layouts live in cz_call_table.cpp.
//
// The local operations (mention mark-up, inline command links, redirect
// resolution and the host restart) call no host; they are the same routines
// the Bee binding calls, with cz's own mention forms.
//
// Thread-safe: no state; each call works on its own texts and returns only
// after the host's routine has returned.
#ifndef VANTOR_HOST_CZ_HOST_API_H_
#define VANTOR_HOST_CZ_HOST_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_call_table.h"

namespace vantor::host {

class CzHostApi {
 public:
  using Text = std::string_view;
  using Bytes = std::string_view;
  using OptionalInt = std::optional<int32_t>;

  // Call 1: writes `text` to the host's log.
  void logToHost(Text robotKey, Text text) const;
  // Ends the host process by force and starts its executable again (Windows
  // build; natively nothing is run and false is returned).
  bool restartHost() const;
  // <qqbot-at-user id="user id" />.
  std::string atUserMarkup(Text userId) const;
  // As on Bee: the text between the first "<@!" and the ">" after it.
  std::string extractAtUserId(Text message) const;
  // The text between the first ",url=" and the "]" after it.
  std::string extractUrlField(Text message) const;
  // <qqbot-at-everyone />.
  std::string atEveryoneMarkup() const;
  // The Location target of `url`, or `url` itself (redirect_and_restart.h).
  std::string resolveRedirect(Text url) const;
  // Call 2. `flag` marks a picture-only message.
  std::string sendGroupMessage(Text robotKey, Text groupOpenid, Text text, Text pictureUrl = {},
                               bool flag = false, bool activeMessage = false) const;
  // Call 3: the video's bytes.
  std::string sendGroupVideo(Text robotKey, Text groupOpenid, Bytes video,
                             bool activeMessage = false) const;
  // Call 4: the voice's bytes.
  std::string sendGroupVoice(Text robotKey, Text groupOpenid, Bytes voice, bool flag = false,
                             bool activeMessage = false) const;
  // Call 6: `display` is the "卡片外显" text.
  std::string sendArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                          bool activeMessage = false) const;
  // Links that put `command` into the input box, or send it at once.
  std::string inlineCommandLink(Text label, Text command) const;
  std::string inlineCommandSendLink(Text label, Text command) const;
  std::string czCall21(Text robotKey, Text text) const;
  // Call 7: the "大标题", "小标题" and "卡片外显" texts, the picture URL, a sixth text.
  std::string sendBigImageCard(Text robotKey, Text groupOpenid, Text title, Text subtitle,
                               Text display, Text pictureUrl, Text sixth = {},
                               bool activeMessage = false) const;
  std::string sendGroupCardVariant(Text robotKey, Text groupOpenid, Text text1, Text text2,
                                   Text text3, Text text4, Text text5 = {},
                                   bool activeMessage = false) const;
  // Call 24 sends neither plugin_id nor app_id.
  std::string czCall24(Text robotKey, Bytes media, Text text) const;
  std::string czCall20(Text robotKey, Text text, int32_t number) const;
  std::string czCall22(Text robotKey, Text text, OptionalInt number = {}) const;
  std::string czCall23(Text robotKey, Text text, OptionalInt number = {}) const;
  // Call 9: follows a button message with the reply text of its call.
  void buttonMessageFollowUp(Text robotKey, Text groupOpenid, Text buttonReply) const;
  std::string sendOtherMessage(Text robotKey, Text target, Text text, Text pictureUrl = {},
                               bool flag = false, bool activeMessage = false) const;
  std::string sendOtherVideo(Text robotKey, Text target, Bytes video,
                             bool activeMessage = false) const;
  std::string sendOtherVoice(Text robotKey, Text target, Bytes voice, bool flag = false,
                             bool activeMessage = false) const;
  // Call 5. In the request `text24` follows msg_id and `text25` event_id.
  std::string sendGroupMultiFieldMessage(Text robotKey, Text text1, Text text2 = {},
                                         OptionalInt number = {}, const MultiFieldTexts& texts = {},
                                         bool activeMessage = false, Text text24 = {},
                                         Text text25 = {}) const;
  std::string sendOtherMultiFieldMessage(Text robotKey, Text text1, Text text2 = {},
                                         OptionalInt number = {}, const MultiFieldTexts& texts = {},
                                         bool activeMessage = false, Text text24 = {},
                                         Text text25 = {}) const;
  std::string sendOtherArkCard(Text robotKey, Text target, Text display, Text content,
                               bool activeMessage = false) const;
  std::string sendOtherBigImageCard(Text robotKey, Text target, Text title, Text subtitle,
                                    Text display, Text pictureUrl, Text sixth = {},
                                    bool activeMessage = false) const;
  std::string sendOtherCardVariant(Text robotKey, Text target, Text text1, Text text2, Text text3,
                                   Text text4, Text text5 = {}, bool activeMessage = false) const;
  void otherButtonMessageFollowUp(Text robotKey, Text target, Text buttonReply) const;
  // Call 18.
  std::string sendButtonMessage(Text robotKey, Text groupOpenid, Text buttonId,
                                bool activeMessage = false) const;
  std::string sendOtherButtonMessage(Text robotKey, Text target, Text buttonId,
                                     bool activeMessage = false) const;
  // Call 25: JSON whose array "data" holds the bots (昵称, APPID).
  std::string getBotList(Text robotKey) const;
  std::string czCall26(Text robotKey, Text text1, Text text2, Text text3, int32_t number1,
                       int32_t number2, Text text4) const;
  std::string czCall27(Text robotKey, int32_t number) const;
  std::string czCall28(Text robotKey, int32_t number) const;
  std::string czCall29(Text robotKey, int32_t number) const;
  // Call 30: how long the host has been running, as the host writes it.
  std::string getHostRunTime(Text robotKey) const;
  std::string czCall31(Text robotKey) const;
  std::string czCall32(Text robotKey, int32_t number) const;
  std::string czCall33(Text robotKey, Text text) const;
  std::string czCall34(Text robotKey) const;
  std::string czCall35(Text robotKey) const;
  // Call 36: an ark card whose content holds a web link.
  std::string sendLinkArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                              bool activeMessage = false) const;
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_CZ_HOST_API_H_
