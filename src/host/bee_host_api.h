// BeeHostApi: the plugin's binding to the Bee host's API routine.
//
// One method per numbered call (1 to 66). Every method takes the caller's
// `RobotKey` first, then the call's own arguments in the order of its request
// fields, and for calls that carry msg_id and event_id an `activeMessage` flag
// that sends msg_id empty. The request layouts live in bee_call_table.cpp; the
// methods hand their arguments to the one call engine. A key without a trusted
// `api` routine makes no call: text calls give the empty text, ok calls false.
// Media travel as texts (a URL or a file path); Bee never gets a memory block.
// The record calls (5, 7, 10, 32, 37) parse the host's JSON reply into their
// records (host_records.h); a call not made gives an empty record.
//
// The local operations (mention mark-up, inline command links, the message
// keyboard, redirect resolution and the host restart) call no host, except
// isBotMentioned, which asks for the bot's user id. The keyboard's bot
// application id is a process-wide setting of this binding: whoever knows it
// sets it with setKeyboardBotAppId; until then it is 0.
//
// Thread-safe: no state but that setting, which is atomic; each call works on
// its own texts and returns only after the host's routine has returned.
#ifndef VANTOR_HOST_BEE_HOST_API_H_
#define VANTOR_HOST_BEE_HOST_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_call_table.h"
#include "host/host_records.h"
#include "host/keyboard_builder.h"

namespace vantor::host {

class BeeHostApi {
 public:
  using Text = std::string_view;
  using OptionalInt = std::optional<int32_t>;

  // Call 1: writes `text` to the host's log.
  void logToHost(Text robotKey, Text text) const;
  void beeCall2(Text robotKey, Text text1, Text text2, Text text3 = {}, bool flag = false,
                bool activeMessage = false) const;
  void beeCall3(Text robotKey, Text text1, Text text2, Text text3 = {}, bool flag = false,
                bool activeMessage = false) const;
  void beeCall4(Text robotKey) const;
  // Ends the host process by force and starts its executable again (Windows
  // build; natively nothing is run and false is returned).
  bool restartHost() const;
  // Call 5.
  GuildInfo getGuildInfo(Text robotKey, Text guildId) const;
  // "<@!" + user id + ">".
  std::string atUserMarkup(Text userId) const;
  std::string beeCall6(Text robotKey, Text text) const;
  // Call 7.
  ChannelInfo getChannelInfo(Text robotKey, Text channelId) const;
  bool beeCall8(Text robotKey, Text text1, Text text2, int32_t number1, int32_t number2,
                int32_t number3, int32_t number4, OptionalInt number5 = {}) const;
  std::string beeCall9(Text robotKey, Text text) const;
  // Call 10.
  MemberInfo getMemberInfo(Text robotKey, Text text1, Text text2) const;
  bool beeCall11(Text robotKey, Text text1, Text text2 = {}, OptionalInt number1 = {},
                 OptionalInt number2 = {}) const;
  bool beeCall12(Text robotKey, Text text) const;
  bool beeCall13(Text robotKey, Text text1, Text text2, OptionalInt number = {},
                 bool flag = false) const;
  std::string beeCall14(Text robotKey, Text text) const;
  std::string beeCall15(Text robotKey, Text text1, Text text2, OptionalInt number = {},
                        bool flag = false) const;
  void beeCall16(Text robotKey, Text text1, Text text2, Text text3 = {}, OptionalInt number = {},
                 Text text4 = {}) const;
  bool beeCall17(Text robotKey, Text text1, Text text2) const;
  bool beeCall18(Text robotKey, Text text1, Text text2) const;
  bool beeCall19(Text robotKey, Text text1, Text text2) const;
  bool beeCall20(Text robotKey, Text text1, Text text2, Text text3) const;
  void beeCall21(Text robotKey, Text text1, Text text2) const;
  void beeCall22(Text robotKey, Text text1, Text text2, Text text3) const;
  void beeCall23(Text robotKey, Text text1, Text text2, Text text3) const;
  void beeCall24(Text robotKey, Text text1, Text text2, bool flag = false) const;
  std::string beeCall25(Text robotKey, Text text1, Text text2, Text text3, Text text4 = {},
                        bool activeMessage = false) const;
  std::string beeCall26(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                        Text text5 = {}, bool activeMessage = false) const;
  std::string beeCall27(Text robotKey, Text text1, Text text2, bool activeMessage = false) const;
  std::string beeCall28(Text robotKey, Text text1, Text text2, Text text3, Text text4, Text text5,
                        Text text6 = {}, bool activeMessage = false) const;
  void beeCall29(Text robotKey, Text text1, Text text2, int32_t number) const;
  void beeCall30(Text robotKey, Text text, int32_t number) const;
  // The text between the first "<@!" and the ">" after it.
  std::string extractAtUserId(Text message) const;
  // The text between the first ",url=" and the "]" after it.
  std::string extractUrlField(Text message) const;
  // Call 31: the bot's user id. The request is the bare call number.
  std::string getBotUserId(Text robotKey) const;
  // Call 48: the bot's application id. The request is the bare call number.
  std::string getBotAppId(Text robotKey) const;
  // True when `message` holds the mention of the bot whose user id call 31
  // gives for `robotKey`.
  bool isBotMentioned(Text robotKey, Text message) const;
  // Call 32.
  BotUserInfo getBotUser(Text robotKey) const;
  // "@everyone".
  std::string atEveryoneMarkup() const;
  // The Location target of `url`, or `url` itself (redirect_and_restart.h).
  std::string resolveRedirect(Text url) const;
  std::string beeCall33(Text robotKey, Text text1, Text text2, Text text3 = {}, bool flag = false,
                        bool activeMessage = false) const;
  std::string beeCall60(Text robotKey, Text text1, Text text2, Text text3 = {}, bool flag = false,
                        bool activeMessage = false) const;
  // Call 34. `flag` marks a picture-only message.
  std::string sendGroupMessage(Text robotKey, Text groupOpenid, Text text, Text pictureUrl = {},
                               bool flag = false, bool activeMessage = false) const;
  // Call 35: `video` is the video's URL.
  std::string sendGroupVideo(Text robotKey, Text groupOpenid, Text video, bool flag = false,
                             bool activeMessage = false) const;
  // Call 36: `voice` is the voice file's path or URL.
  std::string sendGroupVoice(Text robotKey, Text groupOpenid, Text voice, bool flag = false,
                             bool activeMessage = false) const;
  // Call 37.
  HostFrameworkInfo getHostFrameworkInfo(Text robotKey) const;
  // Call 38. In the request `text24` follows msg_id and `text25` event_id.
  std::string sendGroupMultiFieldMessage(Text robotKey, Text text1, Text text2 = {},
                                         OptionalInt number = {}, const MultiFieldTexts& texts = {},
                                         bool activeMessage = false, Text text24 = {},
                                         Text text25 = {}) const;
  // Call 39: `display` is the "卡片外显" text.
  std::string sendArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                          bool activeMessage = false) const;
  // Links that put `command` into the input box, or send it at once.
  std::string inlineCommandLink(Text label, Text command) const;
  std::string inlineCommandSendLink(Text label, Text command) const;
  std::string beeCall40(Text robotKey, Text text) const;
  // Call 41: the "大标题", "小标题" and "卡片外显" texts, the picture URL, a sixth text.
  std::string sendBigImageCard(Text robotKey, Text groupOpenid, Text title, Text subtitle,
                               Text display, Text pictureUrl, Text sixth = {},
                               bool activeMessage = false) const;
  std::string sendGroupCardVariant(Text robotKey, Text groupOpenid, Text text1, Text text2,
                                   Text text3, Text text4, Text text5 = {},
                                   bool activeMessage = false) const;
  std::string beeCall43(Text robotKey, Text text1, Text text2, Text text3, Text text4, Text text5,
                        Text text6 = {}, bool activeMessage = false) const;
  std::string beeCall44(Text robotKey, Text text1, Text text2, Text text3, Text text4, Text text5,
                        Text text6 = {}, bool activeMessage = false) const;
  // Call 45 sends no plugin_id.
  std::string beeCall45(Text robotKey, Text text) const;
  std::string beeCall46(Text robotKey, Text text, int32_t number) const;
  std::string beeCall47(Text robotKey, Text text1, Text text2 = {}, OptionalInt number = {},
                        const MultiFieldTexts& texts = {}, bool activeMessage = false,
                        Text text24 = {}, Text text25 = {}) const;
  std::string beeCall49(Text robotKey, Text text, OptionalInt number = {}) const;
  std::string beeCall50(Text robotKey, Text text, OptionalInt number = {}) const;
  // Call 51: follows a button message with the reply text of its call.
  void buttonMessageFollowUp(Text robotKey, Text groupOpenid, Text buttonReply) const;
  std::string sendOtherMessage(Text robotKey, Text target, Text text, Text pictureUrl = {},
                               bool flag = false, bool activeMessage = false) const;
  std::string sendOtherVideo(Text robotKey, Text target, Text video, bool flag = false,
                             bool activeMessage = false) const;
  std::string sendOtherVoice(Text robotKey, Text target, Text voice, bool flag = false,
                             bool activeMessage = false) const;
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
  // The keyboard JSON of up to five rows with keyboardBotAppId() as its bot
  // application id; see keyboard_builder.h.
  std::string buildKeyboardJson(KeyboardRow& row0, KeyboardRow* row1 = nullptr,
                                KeyboardRow* row2 = nullptr, KeyboardRow* row3 = nullptr,
                                KeyboardRow* row4 = nullptr) const;
  static void setKeyboardBotAppId(int64_t botAppId);
  static int64_t keyboardBotAppId();
  void beeCall61(Text robotKey, Text text1, Text text2, Text text3, Text text4) const;
  void beeCall62(Text robotKey, Text text1, Text text2, Text text3, Text text4) const;
  std::string beeCall63(Text robotKey, Text text1, Text text2, Text text3, Text text4) const;
  std::string beeCall64(Text robotKey, OptionalInt number = {}) const;
  // Call 65.
  std::string sendButtonMessage(Text robotKey, Text groupOpenid, Text buttonId,
                                bool activeMessage = false) const;
  std::string sendOtherButtonMessage(Text robotKey, Text target, Text buttonId,
                                     bool activeMessage = false) const;
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_BEE_HOST_API_H_
