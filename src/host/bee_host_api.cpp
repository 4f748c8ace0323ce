/*
 * Gives the Bee host's numbered calls a typed C++ face. A method wraps its arguments by kind,
 * names a row of the Bee call table and lets the shared engine run the request; the reply text is
 * then returned, parsed into a struct, reduced to a bool or dropped. Multi-field messages take a
 * separate route through runMultiFieldCall, and the markup, redirect, restart and keyboard helpers
 * use no row of the table directly. The only state kept here is the app id for keyboards, which
 * has to be set before a keyboard is built.
 */
#include "host/bee_host_api.h"

#include <atomic>
#include <initializer_list>

#include "host/bee_call_table.h"
#include "host/chat_markup.h"
#include "host/host_call_engine.h"
#include "host/multi_field_call.h"
#include "host/redirect_and_restart.h"

namespace vantor::host {
namespace {

using Arg = HostCallArgument;

Arg t(std::string_view value) {
  return Arg::text(value);
}
// Takes an optional so that plain and optional numbers share one wrapper: n(0) holds the value 0,
// while an empty OptionalInt stays empty and is not confused with it.
Arg n(std::optional<int32_t> value) {
  return Arg::integer(value);
}
Arg f(bool value) {
  return Arg::flag(value);
}

// `arguments` must follow the T, B and integer kinds of row `number` in order: row 13 is {P, T, T,
// Int0, B}, so beeCall13 passes t, t, n, f. The list is a view of a temporary array that lives
// only until the calling statement ends, so it must not be kept. `activeMessage` is left at false
// by the methods whose rows have no Msg and Evt.
std::string call(int number, std::string_view robotKey, std::initializer_list<Arg> arguments,
                 bool activeMessage = false) {
  return runHostCall(beeDialect(), number, robotKey, arguments, activeMessage);
}

// One value for the whole process, shared by all BeeHostApi objects and robots; 0 until
// setKeyboardBotAppId is called.
std::atomic<int64_t> keyboardAppId{0};

// For the rows whose reply kind is Ok. None of them has Msg and Evt, so there is no activeMessage
// to pass.
bool ok(int number, std::string_view robotKey, std::initializer_list<Arg> arguments) {
  return isOkReply(call(number, robotKey, arguments));
}

}  // namespace

// Row 1 gives None, so the result of the call is dropped and the caller learns nothing of a
// failure.
void BeeHostApi::logToHost(Text robotKey, Text text) const {
  call(1, robotKey, {t(text)});
}

// Takes the same arguments as beeCall33, but row 2 gives None where row 33 gives Text: a caller
// that needs the host's answer cannot get it here.
void BeeHostApi::beeCall2(Text robotKey, Text text1, Text text2, Text text3, bool flag,
                          bool activeMessage) const {
  call(2, robotKey, {t(text1), t(text2), t(text3), f(flag)}, activeMessage);
}

void BeeHostApi::beeCall3(Text robotKey, Text text1, Text text2, Text text3, bool flag,
                          bool activeMessage) const {
  call(3, robotKey, {t(text1), t(text2), t(text3), f(flag)}, activeMessage);
}

void BeeHostApi::beeCall4(Text robotKey) const {
  call(4, robotKey, {});
}

// The host:: qualifier is needed: a bare restartHost() would find this member first and call
// itself without end. The same holds for extractAtUserId, extractUrlField, resolveRedirect and the
// two inline command links below.
bool BeeHostApi::restartHost() const {
  return host::restartHost();
}

// Row 5 replies with a Record, which guildInfoFromReply takes apart. Rows 7, 10, 32 and 37 work
// the same way, each with a parser of its own, so number and parser must be changed together.
GuildInfo BeeHostApi::getGuildInfo(Text robotKey, Text guildId) const {
  return guildInfoFromReply(call(5, robotKey, {t(guildId)}));
}

std::string BeeHostApi::atUserMarkup(Text userId) const {
  return beeAtUserMarkup(userId);
}

std::string BeeHostApi::beeCall6(Text robotKey, Text text) const {
  return call(6, robotKey, {t(text)});
}

ChannelInfo BeeHostApi::getChannelInfo(Text robotKey, Text channelId) const {
  return channelInfoFromReply(call(7, robotKey, {t(channelId)}));
}

// The first four numbers must be given; only number5 may be empty, matching the four Int kinds and
// the closing Int0 of row 8.
bool BeeHostApi::beeCall8(Text robotKey, Text text1, Text text2, int32_t number1, int32_t number2,
                          int32_t number3, int32_t number4, OptionalInt number5) const {
  return ok(8, robotKey,
            {t(text1), t(text2), n(number1), n(number2), n(number3), n(number4), n(number5)});
}

std::string BeeHostApi::beeCall9(Text robotKey, Text text) const {
  return call(9, robotKey, {t(text)});
}

MemberInfo BeeHostApi::getMemberInfo(Text robotKey, Text text1, Text text2) const {
  return memberInfoFromReply(call(10, robotKey, {t(text1), t(text2)}));
}

// Both numbers may be left empty. Nothing is filled in here; the empty value goes to the engine
// together with a row that marks them IntM1, not Int0 as in row 8.
bool BeeHostApi::beeCall11(Text robotKey, Text text1, Text text2, OptionalInt number1,
                           OptionalInt number2) const {
  return ok(11, robotKey, {t(text1), t(text2), n(number1), n(number2)});
}

bool BeeHostApi::beeCall12(Text robotKey, Text text) const {
  return ok(12, robotKey, {t(text)});
}

bool BeeHostApi::beeCall13(Text robotKey, Text text1, Text text2, OptionalInt number,
                           bool flag) const {
  return ok(13, robotKey, {t(text1), t(text2), n(number), f(flag)});
}

std::string BeeHostApi::beeCall14(Text robotKey, Text text) const {
  return call(14, robotKey, {t(text)});
}

// The parameters are those of beeCall13, but the number is IntM1 in row 15 and Int0 in row 13, and
// the reply is text instead of a bool. The two are not interchangeable.
std::string BeeHostApi::beeCall15(Text robotKey, Text text1, Text text2, OptionalInt number,
                                  bool flag) const {
  return call(15, robotKey, {t(text1), t(text2), n(number), f(flag)});
}

// The number stands between text3 and text4, as in row 16; putting the texts together would shift
// the arguments against their kinds.
void BeeHostApi::beeCall16(Text robotKey, Text text1, Text text2, Text text3, OptionalInt number,
                           Text text4) const {
  call(16, robotKey, {t(text1), t(text2), t(text3), n(number), t(text4)});
}

bool BeeHostApi::beeCall17(Text robotKey, Text text1, Text text2) const {
  return ok(17, robotKey, {t(text1), t(text2)});
}

bool BeeHostApi::beeCall18(Text robotKey, Text text1, Text text2) const {
  return ok(18, robotKey, {t(text1), t(text2)});
}

bool BeeHostApi::beeCall19(Text robotKey, Text text1, Text text2) const {
  return ok(19, robotKey, {t(text1), t(text2)});
}

bool BeeHostApi::beeCall20(Text robotKey, Text text1, Text text2, Text text3) const {
  return ok(20, robotKey, {t(text1), t(text2), t(text3)});
}

void BeeHostApi::beeCall21(Text robotKey, Text text1, Text text2) const {
  call(21, robotKey, {t(text1), t(text2)});
}

void BeeHostApi::beeCall22(Text robotKey, Text text1, Text text2, Text text3) const {
  call(22, robotKey, {t(text1), t(text2), t(text3)});
}

void BeeHostApi::beeCall23(Text robotKey, Text text1, Text text2, Text text3) const {
  call(23, robotKey, {t(text1), t(text2), t(text3)});
}

void BeeHostApi::beeCall24(Text robotKey, Text text1, Text text2, bool flag) const {
  call(24, robotKey, {t(text1), t(text2), f(flag)});
}

// Calls 25 to 28 differ in how many texts they take: four, five, two and six. All four rows carry
// Msg and Evt, so activeMessage is passed on.
std::string BeeHostApi::beeCall25(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                                  bool activeMessage) const {
  return call(25, robotKey, {t(text1), t(text2), t(text3), t(text4)}, activeMessage);
}

std::string BeeHostApi::beeCall26(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                                  Text text5, bool activeMessage) const {
  return call(26, robotKey, {t(text1), t(text2), t(text3), t(text4), t(text5)}, activeMessage);
}

std::string BeeHostApi::beeCall27(Text robotKey, Text text1, Text text2, bool activeMessage) const {
  return call(27, robotKey, {t(text1), t(text2)}, activeMessage);
}

std::string BeeHostApi::beeCall28(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                                  Text text5, Text text6, bool activeMessage) const {
  return call(28, robotKey, {t(text1), t(text2), t(text3), t(text4), t(text5), t(text6)},
              activeMessage);
}

void BeeHostApi::beeCall29(Text robotKey, Text text1, Text text2, int32_t number) const {
  call(29, robotKey, {t(text1), t(text2), n(number)});
}

void BeeHostApi::beeCall30(Text robotKey, Text text, int32_t number) const {
  call(30, robotKey, {t(text), n(number)});
}

std::string BeeHostApi::extractAtUserId(Text message) const {
  return host::extractAtUserId(message);
}

std::string BeeHostApi::extractUrlField(Text message) const {
  return host::extractUrlField(message);
}

// Asks the host anew each time; the id is not cached here. Row 31 lists no argument kinds at all,
// yet the robot key is still handed to the engine.
std::string BeeHostApi::getBotUserId(Text robotKey) const {
  return call(31, robotKey, {});
}

// Returns the id as text and does not store it: setKeyboardBotAppId has to be called separately,
// with a number.
std::string BeeHostApi::getBotAppId(Text robotKey) const {
  return call(48, robotKey, {});
}

// Builds the mention markup from the bot's own user id and looks for it in the message. Each check
// therefore costs one host call, which matters when it runs for every incoming message.
bool BeeHostApi::isBotMentioned(Text robotKey, Text message) const {
  return containsMarkup(message, beeAtUserMarkup(getBotUserId(robotKey)));
}

BotUserInfo BeeHostApi::getBotUser(Text robotKey) const {
  return botUserInfoFromReply(call(32, robotKey, {}));
}

std::string BeeHostApi::atEveryoneMarkup() const {
  return std::string(kBeeAtEveryoneMarkup);
}

std::string BeeHostApi::resolveRedirect(Text url) const {
  return host::resolveRedirect(url);
}

std::string BeeHostApi::beeCall33(Text robotKey, Text text1, Text text2, Text text3, bool flag,
                                  bool activeMessage) const {
  return call(33, robotKey, {t(text1), t(text2), t(text3), f(flag)}, activeMessage);
}

std::string BeeHostApi::beeCall60(Text robotKey, Text text1, Text text2, Text text3, bool flag,
                                  bool activeMessage) const {
  return call(60, robotKey, {t(text1), t(text2), t(text3), f(flag)}, activeMessage);
}

// Rows 33, 34, 52 and 60 have one shape, so a wrong number here would still compile and pass
// arguments of the right kinds to a different call.
std::string BeeHostApi::sendGroupMessage(Text robotKey, Text groupOpenid, Text text,
                                         Text pictureUrl, bool flag, bool activeMessage) const {
  return call(34, robotKey, {t(groupOpenid), t(text), t(pictureUrl), f(flag)}, activeMessage);
}

std::string BeeHostApi::sendGroupVideo(Text robotKey, Text groupOpenid, Text video, bool flag,
                                       bool activeMessage) const {
  return call(35, robotKey, {t(groupOpenid), t(video), f(flag)}, activeMessage);
}

// sendVoice passes the path of its cache file as `voice`, with flag true and activeMessage false,
// and deletes the file only after its send and resend are over.
std::string BeeHostApi::sendGroupVoice(Text robotKey, Text groupOpenid, Text voice, bool flag,
                                       bool activeMessage) const {
  return call(36, robotKey, {t(groupOpenid), t(voice), f(flag)}, activeMessage);
}

HostFrameworkInfo BeeHostApi::getHostFrameworkInfo(Text robotKey) const {
  return hostFrameworkInfoFromReply(call(37, robotKey, {}));
}

// Goes to runMultiFieldCall instead of call, since the texts arrive as one MultiFieldTexts. text24
// and text25 are separate parameters after activeMessage and are not part of `texts`. Rows 38, 47
// and 55 share this route and differ only in the number passed.
std::string BeeHostApi::sendGroupMultiFieldMessage(Text robotKey, Text text1, Text text2,
                                                   OptionalInt number, const MultiFieldTexts& texts,
                                                   bool activeMessage, Text text24,
                                                   Text text25) const {
  return runMultiFieldCall(beeDialect(), 38, robotKey, text1, text2, number, texts, activeMessage,
                           text24, text25);
}

std::string BeeHostApi::sendArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                                    bool activeMessage) const {
  return call(39, robotKey, {t(groupOpenid), t(display), t(content)}, activeMessage);
}

std::string BeeHostApi::inlineCommandLink(Text label, Text command) const {
  return host::inlineCommandLink(label, command);
}

std::string BeeHostApi::inlineCommandSendLink(Text label, Text command) const {
  return host::inlineCommandSendLink(label, command);
}

std::string BeeHostApi::beeCall40(Text robotKey, Text text) const {
  return call(40, robotKey, {t(text)});
}

// `sixth` is counted from groupOpenid, without the robot key: groupOpenid, title, subtitle,
// display, pictureUrl, sixth. These fill the six T kinds of row 41.
std::string BeeHostApi::sendBigImageCard(Text robotKey, Text groupOpenid, Text title, Text subtitle,
                                         Text display, Text pictureUrl, Text sixth,
                                         bool activeMessage) const {
  return call(41, robotKey,
              {t(groupOpenid), t(title), t(subtitle), t(display), t(pictureUrl), t(sixth)},
              activeMessage);
}

// Has the same shape as sendBigImageCard, six texts with groupOpenid first; only the call number
// tells the host which card is meant.
std::string BeeHostApi::sendGroupCardVariant(Text robotKey, Text groupOpenid, Text text1,
                                             Text text2, Text text3, Text text4, Text text5,
                                             bool activeMessage) const {
  return call(42, robotKey, {t(groupOpenid), t(text1), t(text2), t(text3), t(text4), t(text5)},
              activeMessage);
}

std::string BeeHostApi::beeCall43(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                                  Text text5, Text text6, bool activeMessage) const {
  return call(43, robotKey, {t(text1), t(text2), t(text3), t(text4), t(text5), t(text6)},
              activeMessage);
}

std::string BeeHostApi::beeCall44(Text robotKey, Text text1, Text text2, Text text3, Text text4,
                                  Text text5, Text text6, bool activeMessage) const {
  return call(44, robotKey, {t(text1), t(text2), t(text3), t(text4), t(text5), t(text6)},
              activeMessage);
}

// Row 45 holds a single T and no P, unlike row 46 below, though the robot key goes to the engine
// in both cases.
std::string BeeHostApi::beeCall45(Text robotKey, Text text) const {
  return call(45, robotKey, {t(text)});
}

std::string BeeHostApi::beeCall46(Text robotKey, Text text, int32_t number) const {
  return call(46, robotKey, {t(text), n(number)});
}

std::string BeeHostApi::beeCall47(Text robotKey, Text text1, Text text2, OptionalInt number,
                                  const MultiFieldTexts& texts, bool activeMessage, Text text24,
                                  Text text25) const {
  return runMultiFieldCall(beeDialect(), 47, robotKey, text1, text2, number, texts, activeMessage,
                           text24, text25);
}

// Calls 49 and 50 have identical rows, {P, T, Int0} with a Text reply, and are told apart by
// number alone.
std::string BeeHostApi::beeCall49(Text robotKey, Text text, OptionalInt number) const {
  return call(49, robotKey, {t(text), n(number)});
}

std::string BeeHostApi::beeCall50(Text robotKey, Text text, OptionalInt number) const {
  return call(50, robotKey, {t(text), n(number)});
}

// Row 51 gives None, so a follow-up that fails goes unnoticed by the caller.
void BeeHostApi::buttonMessageFollowUp(Text robotKey, Text groupOpenid, Text buttonReply) const {
  call(51, robotKey, {t(groupOpenid), t(buttonReply)});
}

// The sendOther methods mirror the group ones with `target` in place of groupOpenid: 52 to 34, 53
// to 35, 54 to 36, 55 to 38, 56 to 39, 57 to 41, 58 to 42, 59 to 51 and 66 to 65. Each pair has
// the same row shape, so a change to one row usually concerns its twin.
std::string BeeHostApi::sendOtherMessage(Text robotKey, Text target, Text text, Text pictureUrl,
                                         bool flag, bool activeMessage) const {
  return call(52, robotKey, {t(target), t(text), t(pictureUrl), f(flag)}, activeMessage);
}

std::string BeeHostApi::sendOtherVideo(Text robotKey, Text target, Text video, bool flag,
                                       bool activeMessage) const {
  return call(53, robotKey, {t(target), t(video), f(flag)}, activeMessage);
}

std::string BeeHostApi::sendOtherVoice(Text robotKey, Text target, Text voice, bool flag,
                                       bool activeMessage) const {
  return call(54, robotKey, {t(target), t(voice), f(flag)}, activeMessage);
}

std::string BeeHostApi::sendOtherMultiFieldMessage(Text robotKey, Text text1, Text text2,
                                                   OptionalInt number, const MultiFieldTexts& texts,
                                                   bool activeMessage, Text text24,
                                                   Text text25) const {
  return runMultiFieldCall(beeDialect(), 55, robotKey, text1, text2, number, texts, activeMessage,
                           text24, text25);
}

std::string BeeHostApi::sendOtherArkCard(Text robotKey, Text target, Text display, Text content,
                                         bool activeMessage) const {
  return call(56, robotKey, {t(target), t(display), t(content)}, activeMessage);
}

std::string BeeHostApi::sendOtherBigImageCard(Text robotKey, Text target, Text title, Text subtitle,
                                              Text display, Text pictureUrl, Text sixth,
                                              bool activeMessage) const {
  return call(57, robotKey, {t(target), t(title), t(subtitle), t(display), t(pictureUrl), t(sixth)},
              activeMessage);
}

std::string BeeHostApi::sendOtherCardVariant(Text robotKey, Text target, Text text1, Text text2,
                                             Text text3, Text text4, Text text5,
                                             bool activeMessage) const {
  return call(58, robotKey, {t(target), t(text1), t(text2), t(text3), t(text4), t(text5)},
              activeMessage);
}

void BeeHostApi::otherButtonMessageFollowUp(Text robotKey, Text target, Text buttonReply) const {
  call(59, robotKey, {t(target), t(buttonReply)});
}

// Reads the stored app id at each build, so a keyboard made before setKeyboardBotAppId carries 0.
// The first row is a reference and must exist; the other four are pointers, passed on as they are.
// All rows are non-const, so the builder is able to change them.
std::string BeeHostApi::buildKeyboardJson(KeyboardRow& row0, KeyboardRow* row1, KeyboardRow* row2,
                                          KeyboardRow* row3, KeyboardRow* row4) const {
  return host::buildKeyboardJson(keyboardBotAppId(), row0, row1, row2, row3, row4);
}

// Relaxed order is enough because the id stands alone: no other data is published with it, and the
// atomic already rules out a torn read. With several bots in one process the last value set
// applies to all.
void BeeHostApi::setKeyboardBotAppId(int64_t botAppId) {
  keyboardAppId.store(botAppId, std::memory_order_relaxed);
}

int64_t BeeHostApi::keyboardBotAppId() {
  return keyboardAppId.load(std::memory_order_relaxed);
}

void BeeHostApi::beeCall61(Text robotKey, Text text1, Text text2, Text text3, Text text4) const {
  call(61, robotKey, {t(text1), t(text2), t(text3), t(text4)});
}

void BeeHostApi::beeCall62(Text robotKey, Text text1, Text text2, Text text3, Text text4) const {
  call(62, robotKey, {t(text1), t(text2), t(text3), t(text4)});
}

// Takes the same four texts as calls 61 and 62, but only row 63 has a Text reply to return.
std::string BeeHostApi::beeCall63(Text robotKey, Text text1, Text text2, Text text3,
                                  Text text4) const {
  return call(63, robotKey, {t(text1), t(text2), t(text3), t(text4)});
}

// The one call here whose sole argument is a number; it may be empty, as row 64 marks it Int0.
std::string BeeHostApi::beeCall64(Text robotKey, OptionalInt number) const {
  return call(64, robotKey, {n(number)});
}

// Row 65 has the shape of row 27, two texts with Msg and Evt; the second text is the button id,
// not a message text.
std::string BeeHostApi::sendButtonMessage(Text robotKey, Text groupOpenid, Text buttonId,
                                          bool activeMessage) const {
  return call(65, robotKey, {t(groupOpenid), t(buttonId)}, activeMessage);
}

std::string BeeHostApi::sendOtherButtonMessage(Text robotKey, Text target, Text buttonId,
                                               bool activeMessage) const {
  return call(66, robotKey, {t(target), t(buttonId)}, activeMessage);
}

}  // namespace vantor::host
