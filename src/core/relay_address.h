// The relay address lookup: the relay server's address is the content of a
// public cloud-share note, fetched afresh before every connect.
//
// The note is named by `shareKey` (8 ASCII letters or digits) on the note
// service `shareNoteHost` (a host name or IPv4 address with an optional
// ":port"). Both are built in when the plugin is built (empty unless the
// build sets them) and overridden, each on its own, by "Host" and "Key" of
// the section "ShareNote" of "配置.ini", read at every lookup. A setting that
// is empty or malformed makes no request.
//
// The address the note yields is trimmed and accepted only as a ws:// or
// wss:// address without blanks or control characters; the relay key is then
// appended to it as it stands.
//
// Thread-safe: every lookup makes its own request and reads the settings anew.
#ifndef VANTOR_CORE_RELAY_ADDRESS_H_
#define VANTOR_CORE_RELAY_ADDRESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace vantor::core {

// The lookup's result when the note service's reply is not JSON.
inline constexpr std::string_view kShareNoteNotJson = "json 解析失败";
// Failure reasons of a lookup, shown after "(心跳)->连接失败！错误原因：".
inline constexpr std::string_view kShareNoteSettingsInvalid =
    "分享笔记设置无效，请检查配置.ini的[ShareNote] Host与Key";
inline constexpr std::string_view kRelayAddressMissing = "分享笔记中没有中转地址";
inline constexpr std::string_view kRelayAddressInvalid =
    "中转地址无效，须以ws://或wss://开头且不含空白或控制字符";

inline constexpr std::string_view kShareNoteSection = "ShareNote";
inline constexpr std::string_view kShareNoteHostKey = "Host";
inline constexpr std::string_view kShareNoteKeyKey = "Key";

struct ShareNoteSettings {
  std::string host;
  std::string shareKey;
};

// The built-in settings, overridden by the non-empty values of the data
// directory's "配置.ini".
ShareNoteSettings shareNoteSettings(std::string_view dataDirectory);

// True for exactly 8 ASCII letters or digits.
bool isValidShareKey(std::string_view shareKey);

// True for a host name (dot-separated labels of ASCII letters, digits and
// inner hyphens) or a dotted IPv4 address, either with an optional ":port"
// (1 to 65535), and nothing else.
bool isValidShareNoteHost(std::string_view host);

// The URL of the note request, with the 13-digit millisecond `timeStamp`.
std::string shareNoteUrl(std::string_view host, std::string_view timeStamp);

// The ShareNoteRequest body for the 17-digit `seq` and the share key.
std::string shareNoteRequest(std::string_view seq, std::string_view shareKey);

// Asks the note service for the note and returns its plain text: the relay
// address as the note holds it, the empty text when the reply lacks it, or
// kShareNoteNotJson when the reply is not JSON (a failed request included).
// REQUIRES: both settings are valid.
std::string fetchRelayAddress(const ShareNoteSettings& settings);

// The address, trimmed, when it is a ws:// or wss:// address (scheme in any
// case) with no byte of 0x20 or less and no 0x7F in it.
std::optional<std::string> acceptRelayAddress(std::string_view text);

// A whole lookup: the accepted address, or the reason there is none.
struct RelayAddressLookup {
  std::optional<std::string> address;
  std::string failure;
};
RelayAddressLookup lookUpRelayAddress(std::string_view dataDirectory);

}  // namespace vantor::core

#endif  // VANTOR_CORE_RELAY_ADDRESS_H_
