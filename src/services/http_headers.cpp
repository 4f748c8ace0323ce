/*
 * Takes header lines apart at their first colon, rewrites the names, and encodes bytes as Base64.
 * normalizeHeaderNames, headerName and headerValue share colonOffset, so they agree on where a
 * name ends. The value is whatever follows that colon, further colons included.
 */
#include "services/http_headers.h"

#include <vector>

#include "platform/ascii.h"
#include "services/http_text_lists.h"
#include "services/text_find.h"

namespace vantor::services {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Returns the 0-based offset of the first ":" of `line` (never a trail byte), or npos.
size_t colonOffset(std::string_view line) {
  int64_t position = findText(line, ":");
  // findText counts from 1 while substr counts from 0, hence the subtraction.
  return position == kNotFound ? std::string_view::npos : static_cast<size_t>(position - 1);
}

}  // namespace

std::string capitalizeFirst(std::string_view text) {
  std::string out(text);
  if (!out.empty()) {
    out[0] = platform::asciiUpper(out[0]);
  }
  return out;
}

std::string normalizeHeaderNames(std::string_view headers) {
  std::string out;
  for (const std::string& line : splitAtDelimiter(headers, kLineBreak)) {
    size_t colon = colonOffset(line);
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view name = std::string_view(line).substr(0, colon);
    std::string newName;
    if (findText(name, "-") == kNotFound) {
      newName = capitalizeFirst(name);
    } else {
      std::vector<std::string> parts = splitAtDelimiter(name, "-");
      if (!name.empty() && name.back() == '-') {
        parts.emplace_back();  // the split drops a trailing empty part; the name keeps it
      }
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
          newName += '-';
        }
        newName += capitalizeFirst(parts[i]);
      }
    }
    out += newName;
    // Copied from the colon on, so dashes and letter case in the value stay as they were.
    out += std::string_view(line).substr(colon);
    out += kLineBreak;
  }
  if (!out.empty()) {
    // Each kept line added its own CR LF, so text that is not empty ends with one to remove.
    out.erase(out.size() - kLineBreak.size());
  }
  return out;
}

std::string headerName(std::string_view line) {
  size_t colon = colonOffset(line);
  return colon == std::string_view::npos ? "" : trimBlanks(line.substr(0, colon));
}

std::string headerValue(std::string_view line) {
  size_t colon = colonOffset(line);
  return colon == std::string_view::npos ? "" : trimBlanks(line.substr(colon + 1));
}

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t available = std::min<size_t>(3, bytes.size() - i);
    unsigned group = 0;
    for (size_t k = 0; k < 3; ++k) {
      // Going through unsigned char keeps bytes above 0x7F from being sign-extended over the rest
      // of the group. Bytes beyond the input count as 0.
      unsigned byte = k < available ? static_cast<unsigned char>(bytes[i + k]) : 0u;
      group = (group << 8) | byte;
    }
    for (size_t k = 0; k < 4; ++k) {
      // With n input bytes the first n + 1 symbols carry data and the rest are padding: the single
      // byte 0x41 makes the group 0x410000, whose first two six-bit values are both 16, giving
      // "QQ==".
      out += k <= available ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

}  // namespace vantor::services
