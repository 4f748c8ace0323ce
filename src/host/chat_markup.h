// The chat mark-up of the official group bots and the inline command links,
// built and read locally: no host is called.
//
// Mentions differ between the hosts (Bee writes "<@!id>", cz an at-user tag);
// the readers look for the Bee delimiters on both, and the links are the same
// on both. User ids and labels go in as they are, unescaped. Texts are GBK.
//
// Thread-safe: pure functions.
#ifndef VANTOR_HOST_CHAT_MARKUP_H_
#define VANTOR_HOST_CHAT_MARKUP_H_

#include <string>
#include <string_view>

namespace vantor::host {

// "<@!" + id + ">".
std::string beeAtUserMarkup(std::string_view userId);
// The cz at-user tag: <qqbot-at-user id="id" />.
std::string czAtUserMarkup(std::string_view userId);

inline constexpr std::string_view kBeeAtEveryoneMarkup = "@everyone";
inline constexpr std::string_view kCzAtEveryoneMarkup = "<qqbot-at-everyone />";

// Returns the text between the first "<@!" and the first ">" after it; the
// empty text when either is missing. Case-sensitive.
std::string extractAtUserId(std::string_view message);

// Returns the text between the first ",url=" and the first "]" after it; the
// empty text when either is missing. Case-sensitive.
std::string extractUrlField(std::string_view message);

// Returns true when `message` holds `markup` anywhere (case-sensitive).
bool containsMarkup(std::string_view message, std::string_view markup);

// A link that puts `command` into the user's input box:
// "[label] (mqqapi://aio/inlinecmd?command=...&reply=false&enter=false)", the
// command encoded by urlEncodeText from GBK to UTF-8, every byte escaped.
std::string inlineCommandLink(std::string_view label, std::string_view command);
// The same link with enter=true: the command is sent at once.
std::string inlineCommandSendLink(std::string_view label, std::string_view command);

// Percent-encodes `text`: a blank becomes "+", every other byte "%XX" (upper
// case) unless `keepUnreserved` keeps ' ( ) * - . 0-9 A-Z _ a-z as they are.
// With `toUtf8` the GBK text is converted to UTF-8 first, whatever the
// system's ANSI code page is. An empty text gives the empty text.
std::string urlEncodeText(std::string_view text, bool keepUnreserved = false, bool toUtf8 = false);

}  // namespace vantor::host

#endif  // VANTOR_HOST_CHAT_MARKUP_H_
