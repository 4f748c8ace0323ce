#include "host/robot_key_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "json/json_document.h"
#include "json/json_parser.h"
#include "json/json_text.h"
#include "platform/codec.h"

namespace vantor::host {
namespace {

// The keys read, in the order of RobotKeyFields.
constexpr std::array<std::string_view, 5> kKeyNames = {"api", "plugin_id", "msg_id", "event_id",
                                                       "app_id"};
constexpr size_t kNoKey = kKeyNames.size();

// Containers nested deeper inside a skipped value go to the document reader.
constexpr int kMaxSkippedDepth = 32;
// Unquoted tokens are copied to be classified; longer ones go to the document.
constexpr size_t kMaxTokenLength = 64;

// Where the value of a wanted key lies in the text; length 0 is the empty text
// (a null, an object, an array, an empty string, or no such key).
struct Slice {
  size_t start = 0;
  size_t length = 0;
};
using Slices = std::array<Slice, kKeyNames.size()>;

// One pass over a text as the document's lenient parser would make it, for
// the strict forms only: `{`, members `"key": value` separated by commas,
// `}`, blanks (tab, LF, CR, space) between tokens and nothing after. Strings
// are scanned as that parser scans them (a backslash passes over two units, or
// six before 'u'), and unquoted tokens are classified by its own routine, so
// wherever this reader accepts a text, the document parses it and holds the
// same top-level members; everything else is declined.
template <typename Unit>
class DirectReader {
 public:
  explicit DirectReader(std::basic_string_view<Unit> text) : text_(text) {}

  bool read(Slices& slices) {
    skipBlanks();
    if (!consume('{')) {
      return false;
    }
    skipBlanks();
    if (!consume('}')) {
      while (true) {
        size_t keyStart = 0;
        size_t keyLength = 0;
        if (!atUnit('"') || !scanString(false, keyStart, keyLength)) {
          return false;
        }
        skipBlanks();
        if (!consume(':')) {
          return false;
        }
        skipBlanks();
        const size_t key = keyIndex(keyStart, keyLength);
        Slice value;
        if (atUnit('{') || atUnit('[')) {
          if (!skipContainer()) {
            return false;
          }
        } else if (atUnit('"')) {
          // A kept string must come out of the text unchanged: no escapes.
          if (!scanString(key == kNoKey, value.start, value.length)) {
            return false;
          }
        } else {
          bool isNull = false;
          if (!scanToken(value.start, value.length, isNull)) {
            return false;
          }
          if (isNull) {
            value = Slice();
          }
        }
        // A repeated key: the document keeps the last value.
        if (key != kNoKey) {
          slices[key] = value;
        }
        skipBlanks();
        if (consume(',')) {
          skipBlanks();
          continue;
        }
        if (consume('}')) {
          break;
        }
        return false;
      }
    }
    // More text after the object would replace it (or continue it).
    skipBlanks();
    return position_ == text_.size();
  }

 private:
  static bool isBlank(Unit unit) {
    return unit == Unit('\t') || unit == Unit('\n') || unit == Unit('\r') || unit == Unit(' ');
  }

  static bool isTokenUnit(Unit unit) {
    return (unit >= Unit('0') && unit <= Unit('9')) || (unit >= Unit('a') && unit <= Unit('z')) ||
           (unit >= Unit('A') && unit <= Unit('Z')) || unit == Unit('+') || unit == Unit('-') ||
           unit == Unit('.');
  }

  bool atUnit(char ascii) const {
    return position_ < text_.size() && text_[position_] == Unit(ascii);
  }

  bool consume(char ascii) {
    if (!atUnit(ascii)) {
      return false;
    }
    ++position_;
    return true;
  }

  void skipBlanks() {
    while (position_ < text_.size() && isBlank(text_[position_])) {
      ++position_;
    }
  }

  // Scans the double-quoted string at the position. `escapes`: pass over
  // escapes as the document's scanner does; without it a backslash declines.
  // Gives the units between the quotes.
  bool scanString(bool escapes, size_t& start, size_t& length) {
    size_t at = position_ + 1;
    start = at;
    while (at < text_.size()) {
      const Unit unit = text_[at];
      if (unit == Unit('"')) {
        length = at - start;
        position_ = at + 1;
        return true;
      }
      if (unit == Unit('\\')) {
        if (!escapes) {
          return false;
        }
        at += at + 1 < text_.size() && text_[at + 1] == Unit('u') ? 6 : 2;
        continue;
      }
      ++at;
    }
    return false;  // never closed
  }

  // Scans an unquoted token: null, true, false or a number as the document's
  // parser classifies them. `isNull`: the token is null.
  bool scanToken(size_t& start, size_t& length, bool& isNull) {
    start = position_;
    while (position_ < text_.size() && isTokenUnit(text_[position_])) {
      ++position_;
    }
    length = position_ - start;
    if (length == 0 || length > kMaxTokenLength) {
      return false;
    }
    std::array<char16_t, kMaxTokenLength> token;
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(start),
              text_.begin() + static_cast<std::ptrdiff_t>(position_), token.begin());
    const json::JsonType type =
        json::classifyJsonLiteral(std::u16string_view(token.data(), length));
    isNull = type == json::JsonType::kNull;
    return type != json::JsonType::kNone;
  }

  // At a quoted key inside a skipped object: the key, the colon, the blanks.
  bool skipMemberHead() {
    size_t start = 0;
    size_t length = 0;
    if (!atUnit('"') || !scanString(true, start, length)) {
      return false;
    }
    skipBlanks();
    if (!consume(':')) {
      return false;
    }
    skipBlanks();
    return true;
  }

  // Passes over the strict JSON object or array at the position.
  bool skipContainer() {
    std::array<char, kMaxSkippedDepth> closers;
    int depth = 0;
    bool atValue = true;
    while (true) {
      if (atValue) {
        if (atUnit('{') || atUnit('[')) {
          if (depth == kMaxSkippedDepth) {
            return false;
          }
          const char closer = atUnit('{') ? '}' : ']';
          closers[static_cast<size_t>(depth++)] = closer;
          ++position_;
          skipBlanks();
          if (consume(closer)) {
            if (--depth == 0) {
              return true;
            }
            atValue = false;
          } else if (closer == '}' && !skipMemberHead()) {
            return false;
          }
          continue;
        }
        size_t start = 0;
        size_t length = 0;
        bool isNull = false;
        if (atUnit('"') ? !scanString(true, start, length) : !scanToken(start, length, isNull)) {
          return false;
        }
        atValue = false;
        continue;
      }
      const char closer = closers[static_cast<size_t>(depth - 1)];
      skipBlanks();
      if (consume(',')) {
        skipBlanks();
        if (closer == '}' && !skipMemberHead()) {
          return false;
        }
        atValue = true;
      } else if (consume(closer)) {
        if (--depth == 0) {
          return true;
        }
      } else {
        return false;
      }
    }
  }

  size_t keyIndex(size_t start, size_t length) const {
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
      const std::string_view name = kKeyNames[i];
      if (name.size() == length &&
          std::equal(name.begin(), name.end(), text_.begin() + static_cast<std::ptrdiff_t>(start),
                     [](char a, Unit b) { return Unit(a) == b; })) {
        return i;
      }
    }
    return kNoKey;
  }

  std::basic_string_view<Unit> text_;
  size_t position_ = 0;
};

std::string* fieldOf(RobotKeyFields& fields, size_t key) {
  std::string* const all[] = {&fields.api, &fields.pluginId, &fields.msgId, &fields.eventId,
                              &fields.appId};
  return all[key];
}

}  // namespace

RobotKeyFields readRobotKeyByDocument(std::string_view text) {
  // A text that does not parse leaves the document empty; every key then
  // reads as the empty text, which is what a call sends for it.
  json::HostJsonDocument document;
  document.parse(text);
  RobotKeyFields fields;
  for (size_t key = 0; key < kKeyNames.size(); ++key) {
    *fieldOf(fields, key) = document.getText(kKeyNames[key]);
  }
  return fields;
}

bool readRobotKeyDirect(std::string_view text, RobotKeyFields& fields) {
  text = json::untilZero(text);
  Slices slices;
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    // GBK's ASCII half reads as the same units, so the bytes are the text.
    if (!DirectReader<char>(text).read(slices)) {
      return false;
    }
    for (size_t key = 0; key < kKeyNames.size(); ++key) {
      fieldOf(fields, key)->assign(text.substr(slices[key].start, slices[key].length));
    }
    return true;
  }
  // Read the units the document would read, and write the values back as it does.
  const std::u16string wide = platform::codePageToUtf16(text);
  if (!DirectReader<char16_t>(wide).read(slices)) {
    return false;
  }
  for (size_t key = 0; key < kKeyNames.size(); ++key) {
    *fieldOf(fields, key) = slices[key].length == 0
                                ? std::string()
                                : platform::utf16ToCodePage(std::u16string_view(wide).substr(
                                      slices[key].start, slices[key].length));
  }
  return true;
}

}  // namespace vantor::host
