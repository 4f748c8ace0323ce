/*
 * Turns each cz operation into a call number plus an ordered argument list and hands both to the
 * shared engine with the cz dialect. The one-letter helpers wrap the values by kind, and call()
 * adds the dialect and returns the engine's text. Each list must match the order of the argument
 * fields in that number's row in cz_call_table.cpp, because nothing here names the fields. The two
 * multi-field methods use runMultiFieldCall instead, and the mark-up, redirect and restart methods
 * go to local helpers that take no robot key.
 */
#include "host/cz_host_api.h"

#include <initializer_list>

#include "host/chat_markup.h"
#include "host/cz_call_table.h"
#include "host/host_call_engine.h"
#include "host/multi_field_call.h"
#include "host/redirect_and_restart.h"

namespace vantor::host {
namespace {

using Arg = HostCallArgument;

Arg t(std::string_view value) {
  return Arg::text(value);
}
// Serves required and optional numbers alike: a plain int32_t converts to a filled optional, while
// an empty one stays distinct from 0 on its way into the argument.
Arg n(std::optional<int32_t> value) {
  return Arg::integer(value);
}
Arg f(bool value) {
  return Arg::flag(value);
}
// Takes the same parameter type as t(), so the compiler will not notice a mix-up. Use it exactly
// where the row has an M field, as in calls 3, 4, 11, 12 and 24.
Arg m(std::string_view bytes) {
  return Arg::media(bytes);
}

// The default for activeMessage serves the calls whose rows have no Msg and Evt fields. A method
// whose row has them must pass the flag on, or the caller's choice is silently lost.
std::string call(int number, std::string_view robotKey, std::initializer_list<Arg> arguments,
                 bool activeMessage = false) {
  return runHostCall(czDialect(), number, robotKey, arguments, activeMessage);
}

}  // namespace

void CzHostApi::logToHost(Text robotKey, Text text) const {
  // Row 1 has the result kind None, so the returned string is dropped, as it is for the follow-up
  // calls 9 and 17.
  call(1, robotKey, {t(text)});
}

bool CzHostApi::restartHost() const {
  // The host:: prefix is required: the bare name would find this member first and call itself
  // without end. The same holds for the other members that share a name with their helper.
  return host::restartHost();
}

std::string CzHostApi::atUserMarkup(Text userId) const {
  return czAtUserMarkup(userId);
}

std::string CzHostApi::extractAtUserId(Text message) const {
  // Looks for "<@!", so "<@!42> hi" gives "42", while a tag made by atUserMarkup has no such
  // delimiter and gives the empty text.
  return host::extractAtUserId(message);
}

std::string CzHostApi::extractUrlField(Text message) const {
  return host::extractUrlField(message);
}

std::string CzHostApi::atEveryoneMarkup() const {
  return std::string(kCzAtEveryoneMarkup);
}

std::string CzHostApi::resolveRedirect(Text url) const {
  return host::resolveRedirect(url);
}

std::string CzHostApi::sendGroupMessage(Text robotKey, Text groupOpenid, Text text, Text pictureUrl,
                                        bool flag, bool activeMessage) const {
  // An empty pictureUrl still takes its place in the list. Leaving it out would make flag the
  // third argument, where row 2 expects a text, instead of the fourth.
  return call(2, robotKey, {t(groupOpenid), t(text), t(pictureUrl), f(flag)}, activeMessage);
}

std::string CzHostApi::sendGroupVideo(Text robotKey, Text groupOpenid, Bytes video,
                                      bool activeMessage) const {
  // Row 3 has no flag field, so unlike the voice call this one offers no flag.
  return call(3, robotKey, {t(groupOpenid), m(video)}, activeMessage);
}

std::string CzHostApi::sendGroupVoice(Text robotKey, Text groupOpenid, Bytes voice, bool flag,
                                      bool activeMessage) const {
  // The flag is wrapped just as for call 2, although row 4 declares it Bz and not B; any
  // difference in how it is written comes from the row, not from here.
  return call(4, robotKey, {t(groupOpenid), m(voice), f(flag)}, activeMessage);
}

std::string CzHostApi::sendArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                                   bool activeMessage) const {
  // All three arguments are texts, so swapping display and content would compile and put each into
  // the other's field.
  return call(6, robotKey, {t(groupOpenid), t(display), t(content)}, activeMessage);
}

std::string CzHostApi::inlineCommandLink(Text label, Text command) const {
  return host::inlineCommandLink(label, command);
}

std::string CzHostApi::inlineCommandSendLink(Text label, Text command) const {
  return host::inlineCommandSendLink(label, command);
}

std::string CzHostApi::czCall21(Text robotKey, Text text) const {
  return call(21, robotKey, {t(text)});
}

std::string CzHostApi::sendBigImageCard(Text robotKey, Text groupOpenid, Text title, Text subtitle,
                                        Text display, Text pictureUrl, Text sixth,
                                        bool activeMessage) const {
  // Row 7 has six text fields in a row, so sixth is passed even when it is empty.
  return call(7, robotKey,
              {t(groupOpenid), t(title), t(subtitle), t(display), t(pictureUrl), t(sixth)},
              activeMessage);
}

std::string CzHostApi::sendGroupCardVariant(Text robotKey, Text groupOpenid, Text text1, Text text2,
                                            Text text3, Text text4, Text text5,
                                            bool activeMessage) const {
  // Has the same layout as call 7, so only the number tells the host which card is wanted.
  return call(8, robotKey, {t(groupOpenid), t(text1), t(text2), t(text3), t(text4), t(text5)},
              activeMessage);
}

std::string CzHostApi::czCall24(Text robotKey, Bytes media, Text text) const {
  // Media comes before the text here, the reverse of the video and voice calls. Row 24 has no P
  // field, yet robotKey is still handed over because the engine takes it for every call.
  return call(24, robotKey, {m(media), t(text)});
}

std::string CzHostApi::czCall20(Text robotKey, Text text, int32_t number) const {
  return call(20, robotKey, {t(text), n(number)});
}

std::string CzHostApi::czCall22(Text robotKey, Text text, OptionalInt number) const {
  // An empty number is passed on as empty and not replaced by 0 here. Rows 22 and 23 use the Int0
  // kind for it, where row 20 uses Int for its required number.
  return call(22, robotKey, {t(text), n(number)});
}

std::string CzHostApi::czCall23(Text robotKey, Text text, OptionalInt number) const {
  return call(23, robotKey, {t(text), n(number)});
}

void CzHostApi::buttonMessageFollowUp(Text robotKey, Text groupOpenid, Text buttonReply) const {
  // Takes no activeMessage, since row 9 has neither a Msg nor an Evt field.
  call(9, robotKey, {t(groupOpenid), t(buttonReply)});
}

std::string CzHostApi::sendOtherMessage(Text robotKey, Text target, Text text, Text pictureUrl,
                                        bool flag, bool activeMessage) const {
  // Calls 10 to 17 repeat the layouts of calls 2 to 9 in the same order, eight numbers higher: 10
  // matches 2 and 17 matches 9. A change to the arguments of one method therefore usually concerns
  // its partner too.
  return call(10, robotKey, {t(target), t(text), t(pictureUrl), f(flag)}, activeMessage);
}

std::string CzHostApi::sendOtherVideo(Text robotKey, Text target, Bytes video,
                                      bool activeMessage) const {
  return call(11, robotKey, {t(target), m(video)}, activeMessage);
}

std::string CzHostApi::sendOtherVoice(Text robotKey, Text target, Bytes voice, bool flag,
                                      bool activeMessage) const {
  return call(12, robotKey, {t(target), m(voice), f(flag)}, activeMessage);
}

std::string CzHostApi::sendGroupMultiFieldMessage(Text robotKey, Text text1, Text text2,
                                                  OptionalInt number, const MultiFieldTexts& texts,
                                                  bool activeMessage, Text text24,
                                                  Text text25) const {
  // The number must belong to a row built by multiFieldCall, which in the cz table means 5 or 13.
  // Those rows differ only in their number, so both methods forward identical arguments.
  return runMultiFieldCall(czDialect(), 5, robotKey, text1, text2, number, texts, activeMessage,
                           text24, text25);
}

std::string CzHostApi::sendOtherMultiFieldMessage(Text robotKey, Text text1, Text text2,
                                                  OptionalInt number, const MultiFieldTexts& texts,
                                                  bool activeMessage, Text text24,
                                                  Text text25) const {
  return runMultiFieldCall(czDialect(), 13, robotKey, text1, text2, number, texts, activeMessage,
                           text24, text25);
}

std::string CzHostApi::sendOtherArkCard(Text robotKey, Text target, Text display, Text content,
                                        bool activeMessage) const {
  return call(14, robotKey, {t(target), t(display), t(content)}, activeMessage);
}

std::string CzHostApi::sendOtherBigImageCard(Text robotKey, Text target, Text title, Text subtitle,
                                             Text display, Text pictureUrl, Text sixth,
                                             bool activeMessage) const {
  return call(15, robotKey, {t(target), t(title), t(subtitle), t(display), t(pictureUrl), t(sixth)},
              activeMessage);
}

std::string CzHostApi::sendOtherCardVariant(Text robotKey, Text target, Text text1, Text text2,
                                            Text text3, Text text4, Text text5,
                                            bool activeMessage) const {
  return call(16, robotKey, {t(target), t(text1), t(text2), t(text3), t(text4), t(text5)},
              activeMessage);
}

void CzHostApi::otherButtonMessageFollowUp(Text robotKey, Text target, Text buttonReply) const {
  call(17, robotKey, {t(target), t(buttonReply)});
}

std::string CzHostApi::sendButtonMessage(Text robotKey, Text groupOpenid, Text buttonId,
                                         bool activeMessage) const {
  return call(18, robotKey, {t(groupOpenid), t(buttonId)}, activeMessage);
}

std::string CzHostApi::sendOtherButtonMessage(Text robotKey, Text target, Text buttonId,
                                              bool activeMessage) const {
  // The button calls break the distance of eight: 19 directly follows its group partner 18 and
  // shares its layout.
  return call(19, robotKey, {t(target), t(buttonId)}, activeMessage);
}

std::string CzHostApi::getBotList(Text robotKey) const {
  // Row 25 needs nothing beyond the key, which travels separately, so the list is empty.
  return call(25, robotKey, {});
}

std::string CzHostApi::czCall26(Text robotKey, Text text1, Text text2, Text text3, int32_t number1,
                                int32_t number2, Text text4) const {
  // The two numbers stand between the third and fourth texts, as in row 26, so text4 must stay
  // last.
  return call(26, robotKey, {t(text1), t(text2), t(text3), n(number1), n(number2), t(text4)});
}

std::string CzHostApi::czCall27(Text robotKey, int32_t number) const {
  // Calls 27, 28, 29 and 32 share one layout, so a wrong number here would still build a
  // well-formed request for another call.
  return call(27, robotKey, {n(number)});
}

std::string CzHostApi::czCall28(Text robotKey, int32_t number) const {
  return call(28, robotKey, {n(number)});
}

std::string CzHostApi::czCall29(Text robotKey, int32_t number) const {
  return call(29, robotKey, {n(number)});
}

std::string CzHostApi::getHostRunTime(Text robotKey) const {
  return call(30, robotKey, {});
}

std::string CzHostApi::czCall31(Text robotKey) const {
  // Row 31 has an A field after P, but neither takes an argument from here, so the list is as
  // empty as for call 30.
  return call(31, robotKey, {});
}

std::string CzHostApi::czCall32(Text robotKey, int32_t number) const {
  return call(32, robotKey, {n(number)});
}

std::string CzHostApi::czCall33(Text robotKey, Text text) const {
  return call(33, robotKey, {t(text)});
}

std::string CzHostApi::czCall34(Text robotKey) const {
  return call(34, robotKey, {});
}

std::string CzHostApi::czCall35(Text robotKey) const {
  return call(35, robotKey, {});
}

std::string CzHostApi::sendLinkArkCard(Text robotKey, Text groupOpenid, Text display, Text content,
                                       bool activeMessage) const {
  // Uses the layout of calls 6 and 14. As 36 is also kCzCallCount, a method for a further call
  // first needs a new row and a higher count.
  return call(36, robotKey, {t(groupOpenid), t(display), t(content)}, activeMessage);
}

}  // namespace vantor::host
