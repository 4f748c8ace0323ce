// Decodes arbitrary text, and checks that what a plain encoder writes, with
// blanks put in anywhere, decodes to the original bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/encoding_base64.h"

namespace {

std::string encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) {
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (size_t k = 0; k < 4; ++k) {
      // A group of n bytes needs n + 1 symbols and '=' fills the rest: the byte 0x4D alone gives
      // "TQ==".
      text.push_back(k <= n ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=');
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = vantor::services::base64Decode(input);
  // Four symbols hold at most three bytes, so the bound rounds the input up to whole groups: 5
  // characters may give at most 6 bytes.
  if (decoded.size() > (size + 3) / 4 * 3)
    std::abort();
  // The result is not compared; this call only has to return without a crash.
  vantor::services::base64Decode(input, true);

  std::string spaced;
  const std::string encoded = encode(input);
  for (size_t i = 0; i < encoded.size(); ++i) {
    // Blanks chosen by the input's own bytes.
    const unsigned char pick = size == 0 ? 0 : data[i % size];
    // The four tests are independent: a byte of 77 puts in CR LF and then LF, and a zero byte puts
    // in all four blanks.
    if (pick % 7 == 0)
      spaced += "\r\n";
    if (pick % 11 == 0)
      spaced += '\n';
    if (pick % 13 == 0)
      spaced += '\t';
    if (pick % 17 == 0)
      spaced += ' ';
    spaced.push_back(encoded[i]);
  }
  if (vantor::services::base64Decode(spaced) != input)
    std::abort();
  return 0;
}
