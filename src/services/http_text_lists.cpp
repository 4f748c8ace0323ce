/*
 * Trims, splits, searches and de-duplicates GBK byte strings without cutting a two-byte character
 * in half. splitAtDelimiter leans on findTextFrom to keep its matches on character boundaries,
 * while removeDuplicateItems takes its pieces from either splitter and asks findTextInArray
 * whether each was seen before. The functions share no state.
 */
#include "services/http_text_lists.h"

#include "platform/gbk_bytes.h"
#include "services/text_find.h"

namespace vantor::services {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

}  // namespace

std::string trimBlanks(std::string_view text) {
  // Walk by characters, so that a full-width space is never taken from the
  // trail byte of another character.
  size_t begin = 0;
  while (begin < text.size()) {
    if (text[begin] == ' ') {
      ++begin;
    } else if (text.substr(begin, 2) == kFullWidthSpace) {
      begin += 2;
    } else {
      break;
    }
  }
  // The end is found walking forwards too, as a byte read from the back may be a lead or a trail
  // byte. Inner blanks survive: " a b " gives begin 1, end 4 and "a b".
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    size_t length = platform::gbkCharLength(text, i);
    std::string_view character = text.substr(i, length);
    i += length;
    if (character != " " && character != kFullWidthSpace) {
      end = i;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> splitAtDelimiter(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  size_t boundary = 0;
  size_t from = 0;
  while (from <= text.size()) {
    size_t found = findTextFrom(text, delimiter, boundary, from, false);
    if (found == std::string_view::npos) {
      // With "a;;b;" the last delimiter leaves `from` at 5, the text's size, so nothing follows
      // "a", "" and "b".
      if (from < text.size()) {
        pieces.emplace_back(text.substr(from));
      }
      break;
    }
    pieces.emplace_back(text.substr(from, found - from));
    from = found + delimiter.size();
    // A match ends on a character boundary, so the next walk can start here.
    boundary = from;
  }
  return pieces;
}

int64_t splitCharacters(std::string_view text, std::vector<std::string>& pieces) {
  pieces.clear();
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // The byte after a lead byte is taken whatever its value.
    if ((byte >= 0x81 && i + 1 < text.size()) || text.substr(i, 2) == "\r\n") {
      length = 2;
    }
    pieces.emplace_back(text.substr(i, length));
    i += length;
  }
  return static_cast<int64_t>(pieces.size());
}

int64_t findTextInArray(const std::vector<std::string>& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) {
      return static_cast<int64_t>(i) + 1;
    }
  }
  return -1;
}

std::string removeDuplicateItems(std::string_view text, std::string_view delimiter,
                                 bool splitByDelimiter) {
  std::vector<std::string> pieces;
  if (splitByDelimiter) {
    pieces = delimiter.empty() ? std::vector<std::string>{std::string(text)}
                               : splitAtDelimiter(text, delimiter);
  } else {
    splitCharacters(text, pieces);
  }
  std::vector<std::string> seen;
  std::string output;
  for (const std::string& piece : pieces) {
    if (findTextInArray(seen, piece) == -1) {
      seen.push_back(piece);
      output += piece;
      output += delimiter;
    }
  }
  // Takes off the delimiter after the last piece: "a;b;a" builds "a;b;" and returns "a;b". The min
  // keeps the subtraction from wrapping when the output is empty.
  output.erase(output.size() - std::min(output.size(), delimiter.size()));
  return output;
}

}  // namespace vantor::services
