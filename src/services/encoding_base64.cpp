#include "services/encoding_base64.h"

#include <array>
#include <cstdint>

#include "platform/gbk_bytes.h"
#include "platform/message_pump.h"
#include "services/text_find.h"

namespace vantor::services {
namespace {

constexpr int kNotInAlphabet = -1;
// The GBK full-width space, written as bytes so that every compiler keeps them.
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";
// Servicing window messages after every group would cost more than decoding;
// this keeps a window responsive while a large media text decodes.
constexpr size_t kGroupsBetweenMessages = 4096;

constexpr std::array<int8_t, 256> makeAlphabet() {
  std::array<int8_t, 256> values{};
  for (auto& v : values)
    v = kNotInAlphabet;
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return values;
}
constexpr std::array<int8_t, 256> kValues = makeAlphabet();

bool isAsciiWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns `text` without blanks. Bare LF, CR and tab count as blanks too, so a
// line break of any style never shifts the later groups.
std::string withoutBlanks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = platform::gbkCharLength(text, i);
    const std::string_view character = text.substr(i, length);
    if (character != kFullWidthSpace && !(length == 1 && isAsciiWhiteSpace(text[i]))) {
      kept.append(character);
    }
    i += length;
  }
  return kept;
}

}  // namespace

std::string base64Decode(std::string_view text, bool trim) {
  const std::string symbols = withoutBlanks(text);
  std::string bytes;
  bytes.reserve(symbols.size() / 4 * 3 + 3);
  size_t lastGroupRead = 4;  // characters of the last group read before it ended
  for (size_t group = 0; group * 4 < symbols.size(); ++group) {
    int values[4] = {0, 0, 0, 0};
    size_t read = 0;
    for (; read < 4; ++read) {
      const size_t at = group * 4 + read;
      if (at >= symbols.size())
        continue;  // past the end: value 0
      const int value = kValues[static_cast<unsigned char>(symbols[at])];
      if (value == kNotInAlphabet)
        break;
      values[read] = value;
    }
    lastGroupRead = read;
    bytes.push_back(static_cast<char>((values[0] << 2 | values[1] >> 4) & 0xFF));
    bytes.push_back(static_cast<char>((values[1] << 4 | values[2] >> 2) & 0xFF));
    bytes.push_back(static_cast<char>((values[2] << 6 | values[3]) & 0xFF));
    if ((group + 1) % kGroupsBetweenMessages == 0)
      platform::processEvents();
  }
  if (!symbols.empty() && lastGroupRead < 4) {
    // Reading ended at character k = lastGroupRead + 1: k - 2 bytes are whole.
    const size_t kept = lastGroupRead >= 2 ? lastGroupRead - 1 : 0;
    bytes.resize(bytes.size() - 3 + kept);
  }
  return trim ? trimTrailingZeroBytes(bytes) : bytes;
}

std::string trimTrailingZeroBytes(std::string_view bytes) {
  const size_t end = bytes.find_last_not_of('\0');
  return std::string(end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1));
}

}  // namespace vantor::services
