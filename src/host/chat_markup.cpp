/*
 * Builds mentions and command links by joining text, and reads ids and URLs back by searching for
 * their delimiters. Both link builders go through commandLink and differ only in the enter value,
 * while commandLink relies on urlEncodeText to make the command fit for a URL. No function keeps
 * state, so call order does not matter.
 */
#include "host/chat_markup.h"

#include "platform/ascii.h"
#include "services/encoding_code_page.h"
#include "services/text_extract.h"

namespace vantor::host {
namespace {

// The range 0x27 to 0x2A covers the quote, both parentheses and the asterisk.
bool isKeptByte(unsigned char byte) {
  return (byte >= 0x27 && byte <= 0x2A) || byte == '-' || byte == '.' ||
         platform::isAsciiAlphanumeric(static_cast<char>(byte)) || byte == '_';
}

std::string commandLink(std::string_view label, std::string_view command, std::string_view enter) {
  std::string link = "[";
  link += label;
  link += "] (mqqapi://aio/inlinecmd?command=";
  // Raw, a "&" or ")" in the command would end the parameter or the link early. With
  // keepUnreserved false even letters are escaped: "a b" becomes "%61+%62".
  link += urlEncodeText(command, false, true);
  link += "&reply=false&enter=";
  link += enter;
  link += ')';
  return link;
}

}  // namespace

std::string beeAtUserMarkup(std::string_view userId) {
  std::string markup = "<@!";
  markup += userId;
  markup += '>';
  return markup;
}

std::string czAtUserMarkup(std::string_view userId) {
  std::string markup = "<qqbot-at-user id=\"";
  markup += userId;
  markup += "\" />";
  return markup;
}

std::string extractAtUserId(std::string_view message) {
  return services::textBetween(message, "<@!", ">");
}

std::string extractUrlField(std::string_view message) {
  return services::textBetween(message, ",url=", "]");
}

bool containsMarkup(std::string_view message, std::string_view markup) {
  return message.find(markup) != std::string_view::npos;
}

std::string inlineCommandLink(std::string_view label, std::string_view command) {
  return commandLink(label, command, "false");
}

std::string inlineCommandSendLink(std::string_view label, std::string_view command) {
  return commandLink(label, command, "true");
}

std::string urlEncodeText(std::string_view text, bool keepUnreserved, bool toUtf8) {
  // Every text of the plugin is GBK, so the conversion starts from GBK and
  // not from whatever the system's ANSI code page happens to be.
  const std::string source =
      toUtf8 ? services::convertCodePage(text, "GBK", "UTF-8") : std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(source.size() * 3);
  for (const char c : source) {
    // Without the unsigned cast, a GBK or UTF-8 byte from 0x80 up could be negative and index
    // outside kHex. Byte 0xE4 gives 14 and 4, hence "%E4".
    const auto byte = static_cast<unsigned char>(c);
    if (keepUnreserved && isKeptByte(byte)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace vantor::host
