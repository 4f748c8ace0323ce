/*
 * Builds the expected side of the table tests from a row's notation and one set of sample values.
 * A row's text is split into tokens, "as N" is replaced by the tokens of row N, and
 * expectedFields() turns each token into zero or more request fields. Text, integer and media
 * tokens take the next sample of their kind, so a row's lambda must pass its samples in that same
 * order.
 */
#include "call_rows.h"

#include <sstream>
#include <stdexcept>

namespace vantor::host::testing {
namespace {

std::vector<std::string> tokensOf(std::string_view fields) {
  std::vector<std::string> tokens;
  std::istringstream in{std::string(fields)};
  for (std::string token; in >> token;) {
    tokens.push_back(token);
  }
  return tokens;
}

// Throws on an unknown number, so a mistyped "as N" fails the test instead of comparing against
// nothing.
const CallRow& rowNumbered(const std::vector<CallRow>& rows, int number) {
  for (const CallRow& row : rows) {
    if (row.number == number)
      return row;
  }
  throw std::logic_error("no row " + std::to_string(number));
}

// Follows "as N" recursively, so a row may refer to one that itself refers on. The chain must end
// in a row with real fields, since a loop would never return.
std::vector<std::string> resolvedTokens(const std::vector<CallRow>& rows, const CallRow& row) {
  std::vector<std::string> tokens = tokensOf(row.fields);
  if (tokens.size() == 2 && tokens[0] == "as")
    return resolvedTokens(rows, rowNumbered(rows, std::stoi(tokens[1])));
  return tokens;
}

}  // namespace

Samples::Samples(bool activeMessage, bool flags, int sign)
    : activeMessage_(activeMessage), flags_(flags), sign_(sign) {
  for (size_t k = 0; k < texts_.size(); ++k) {
    texts_[k] = "t" + std::to_string(k);
  }
  for (size_t k = 0; k < media_.size(); ++k) {
    // The explicit length 4 keeps the leading zero byte, at which a plain C string would end. With
    // the digit added each media value is 5 bytes long.
    media_[k] = std::string("\0\x01\xFEm", 4) + std::to_string(k);
  }
}

// There are 40 texts and the index is not checked, so first may be at most 19. Rows that pass
// texts21(3) use up texts 3 to 23 and go on with text(24).
MultiFieldTexts Samples::texts21(int first) const {
  MultiFieldTexts texts;
  for (int i = 0; i < 21; ++i) {
    texts[i] = text(first + i);
  }
  return texts;
}

std::vector<std::string> expectedFields(const std::vector<CallRow>& rows, const CallRow& row,
                                        const Samples& samples) {
  std::vector<std::string> out{std::to_string(row.number)};
  // The counters are incremented before use, so the first sample of each kind is number 1.
  int text = 0;
  int integer = 0;
  int media = 0;
  for (const std::string& token : resolvedTokens(rows, row)) {
    if (token == "none") {
    } else if (token == "P") {
      out.emplace_back(kPluginId);
    } else if (token == "T" || token == "T?") {
      out.emplace_back(samples.text(++text));
    } else if (token == "21xT?") {
      for (int i = 0; i < 21; ++i) {
        out.emplace_back(samples.text(++text));
      }
    } else if (token == "int" || token == "i-1" || token == "i0") {
      out.push_back(std::to_string(samples.integer(++integer)));
    } else if (token == "B" || token == "B?") {
      out.emplace_back(samples.flag() ? "1" : "0");
    } else if (token == "Bz" || token == "Bz?") {
      out.emplace_back(samples.flag() ? "真" : "假");
    } else if (token == "M") {
      // The real address is not known here, so a marker takes its place, followed by the block's
      // size in bytes.
      out.emplace_back(kAnyAddress);
      out.push_back(std::to_string(samples.media(++media).size()));
    } else if (token == "C") {
      out.emplace_back(samples.active() ? "" : kMsgId);
      out.emplace_back(kEventId);
    } else if (token == "msg_id") {
      out.emplace_back(samples.active() ? "" : kMsgId);
    } else if (token == "event_id") {
      out.emplace_back(kEventId);
    } else if (token == "A") {
      out.emplace_back(kAppId);
    } else if (token == ";") {
      out.emplace_back();
    } else {
      throw std::logic_error("unknown field kind " + token);
    }
  }
  return out;
}

// 0 can mean "none" because field 0 is the call number. The choice of samples does not matter, as
// they change the values of fields but not how many a token yields.
size_t mediaFieldIndex(const std::vector<CallRow>& rows, const CallRow& row) {
  const Samples samples(false, false, 1);
  const std::vector<std::string> fields = expectedFields(rows, row, samples);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] == kAnyAddress)
      return i;
  }
  return 0;
}

std::string expectedResult(const CallRow& row, std::string_view reply) {
  switch (row.reply) {
    case 'n':
      return std::string(kNoResult);
    case 'o':
      return std::string(reply == "1" ? kTrueResult : kFalseResult);
    case 'r':
      // The rows read a record's first field, which no reply that is not
      // JSON fills.
      return {};
    default:
      return std::string(reply);
  }
}

}  // namespace vantor::host::testing
