#include "json/json_parser.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "json/heap_stack.h"
#include "json/json_arena.h"
#include "json/json_list.h"
#include "json/json_node.h"
#include "json/json_number.h"
#include "json/json_text.h"
#include "platform/heap.h"
#include "platform/utf8.h"

namespace vantor::json {
namespace {

// States of an open container.
constexpr int32_t kExpectKey = 1;    // objects only
constexpr int32_t kExpectValue = 2;  // every array; an object after a colon
constexpr int32_t kAfterValue = 3;   // a nested container has just closed in it

// Most texts nest a few levels deep; the stack doubles when one goes deeper.
constexpr size_t kInitialStackDepth = 32;
// Parsed arrays start small (most hold a few elements) and grow as every list does.
constexpr int32_t kParsedArrayCapacity = 2;
// Parsed objects likewise: most hold a few members; the table grows by rehash.
constexpr int32_t kParsedObjectBuckets = 3;
constexpr int32_t kParsedObjectCapacity = 2;

struct OpenContainer {
  JsonNode* container;
  int32_t state;
};

constexpr bool isPassedOver(uint32_t c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}
constexpr bool isSpace(uint32_t c) {
  return c == 9 || c == 10 || c == 13 || c == 32;
}
constexpr bool isQuote(uint32_t c) {
  return c == u'"' || c == u'\'';
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') {
    return c - u'0';
  }
  if (c >= u'a' && c <= u'f') {
    return c - u'a' + 10;
  }
  if (c >= u'A' && c <= u'F') {
    return c - u'A' + 10;
  }
  return -1;
}

uint32_t unitCode(char16_t c) {
  return c;
}
uint32_t unitCode(char c) {
  return static_cast<unsigned char>(c);
}

// The JsonType of an unquoted token of UTF-16 units or of bytes (one
// character each; a byte of 0x80 or above is no number's).
template <typename Unit>
JsonType classifyLiteral(std::basic_string_view<Unit> token) {
  const auto is = [&token](const char* literal) {
    const size_t length = std::char_traits<char>::length(literal);
    if (token.size() != length) {
      return false;
    }
    for (size_t k = 0; k < length; ++k) {
      if (static_cast<uint32_t>(token[k]) != static_cast<unsigned char>(literal[k])) {
        return false;
      }
    }
    return true;
  };
  if (is("null")) {
    return JsonType::kNull;
  }
  if (is("true") || is("false")) {
    return JsonType::kBool;
  }
  if (token.empty()) {
    return JsonType::kNone;
  }
  int points = 0;
  int exponents = 0;
  int innerSigns = 0;
  for (size_t k = 0; k < token.size(); ++k) {
    const uint32_t c = unitCode(token[k]);
    if (c <= 0x20 || (c >= u'0' && c <= u'9')) {
      continue;
    }
    if (c == u'+' || c == u'-') {
      if (k > 0 && ++innerSigns > 1) {
        return JsonType::kNone;
      }
    } else if (c == u'.') {
      if (++points > 1) {
        return JsonType::kNone;
      }
    } else if (c == u'e' || c == u'E') {
      if (++exponents > 1) {
        return JsonType::kNone;
      }
    } else {
      return JsonType::kNone;
    }
  }
  return points == 1 || exponents == 1 || innerSigns == 1 ? JsonType::kDouble : JsonType::kInteger;
}

// Reads a plain decimal integer token ("-" or nothing, then 1 to 18 digits),
// the most common number, in one pass: it is what classifyLiteral calls
// kInteger and readInteger64 reads, and it cannot overflow.
template <typename Unit>
bool readPlainInteger(std::basic_string_view<Unit> token, int64_t* value) {
  const bool negative = !token.empty() && token[0] == '-';
  const size_t first = negative ? 1 : 0;
  const size_t digits = token.size() - first;
  if (digits == 0 || digits > 18) {
    return false;
  }
  int64_t magnitude = 0;
  for (size_t k = first; k < token.size(); ++k) {
    const uint32_t digit = unitCode(token[k]) - u'0';
    if (digit > 9) {
      return false;
    }
    magnitude = magnitude * 10 + digit;
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

// ASCII that is neither blank, quote, backslash nor structure: outside quotes
// such a unit only counts, so runs of them (numbers, literals, unquoted
// keys) are passed over at once.
constexpr auto kPlain = [] {
  std::array<bool, 128> plain{};
  for (size_t c = 0; c < plain.size(); ++c) {
    plain[c] = !isSpace(static_cast<uint32_t>(c)) && !isQuote(static_cast<uint32_t>(c));
  }
  for (char c : {'\\', '{', '[', ']', '}', ',', ':'}) {
    plain[static_cast<unsigned char>(c)] = false;
  }
  return plain;
}();
bool isPlain(uint32_t c) {
  return c < 0x80 && kPlain[c];
}

int32_t clampPosition(size_t position) {
  constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(position < kMax ? position : kMax);
}

// A growable block of units (UTF-16, or ASCII for number texts) for one
// token at a time.
template <typename Unit>
class TokenBuffer {
 public:
  // Room for `length` units and two more; null when memory runs out.
  Unit* room(size_t length) {
    if (length + 2 > capacity_) {
      size_t wanted = capacity_ * 2 > length + 2 ? capacity_ * 2 : length + 2;
      wanted = wanted < 64 ? 64 : wanted;
      if (!units_.reserve(wanted)) {
        return nullptr;
      }
      capacity_ = wanted;
    }
    return &units_[0];
  }

 private:
  HeapStack<Unit> units_;
  size_t capacity_ = 0;
};

// The parser runs on UTF-16 units (char16_t) or directly on UTF-8 bytes
// (char). The UTF-8 instance behaves as if it ran on the text converted by
// platform::utf8ToUtf16: its counts and error positions are in UTF-16 units,
// and each token is converted on its own when it is stored. Structure is
// only ever ASCII, which a UTF-8 sequence never holds, so only the lengths of
// the other characters differ between the two.
template <typename Unit>
class Parser {
  static constexpr bool kUtf8 = std::is_same_v<Unit, char>;
  using Text = std::basic_string_view<Unit>;

 public:
  Parser(JsonNode* target, Text text, uint32_t options, bool crlfNewlines)
      : target_(target),
        text_(text),
        n_(text.size()),
        decodeUnicode_((options & kJsonDecodeUnicode) != 0),
        allowTopLevelScalar_((options & kJsonAllowTopLevelScalar) != 0),
        crlfNewlines_(crlfNewlines) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() = default;

  JsonParseResult run(int32_t* errorPosition) {
    if (n_ >= SIZE_MAX / sizeof(char16_t) - 2) {
      return report(JsonParseResult::kOutOfMemory, 0, errorPosition);
    }
    if (!stack_.reserve(kInitialStackDepth)) {
      return report(JsonParseResult::kOutOfMemory, 0, errorPosition);
    }
    clearNode(target_);
    bool ok = true;
    for (pos_ = 0; pos_ <= n_ && ok && !done_; ++pos_) {
      const uint32_t c = unitAt(pos_);
      if (isPassedOver(c)) {
        // Indentation between tokens is most of an indented text's units.
        passBlanks();
        continue;
      }
      ok = (c == u'{' || c == u'[') ? openContainer(pos_, c == u'{') : handleToken();
    }
    if (ok && !stack_.empty()) {
      ok = fail(JsonParseResult::kUnclosed, n_ + 1);
    }
    if (!ok) {
      clearNode(target_);
    }
    return report(result_, ok ? 0 : unitPosition(errorAt_), errorPosition);
  }

 private:
  static uint32_t code(Unit c) { return unitCode(c); }

  static JsonParseResult report(JsonParseResult result, size_t position, int32_t* errorPosition) {
    if (errorPosition != nullptr) {
      *errorPosition = clampPosition(position);
    }
    return result;
  }

  bool fail(JsonParseResult result, size_t position, size_t extraUnits = 0) {
    result_ = result;
    errorAt_ = position;
    errorExtra_ = extraUnits;
    return false;
  }

  // The failing position in UTF-16 units of the text. Computed on the error
  // path only: a UTF-8 position is a byte index at a character's start.
  size_t unitPosition(size_t position) const {
    if constexpr (kUtf8) {
      const size_t inside = position < n_ ? position : n_;
      return platform::utf8Utf16Length(text_.substr(0, inside)) + (position - inside) + errorExtra_;
    } else {
      return position;
    }
  }

  uint32_t unitAt(size_t i) const { return i < n_ ? code(text_[i]) : 0; }

  // The UTF-16 units of the character that starts at i (not structure, a
  // quote, a blank or a backslash); moves i to its last unit.
  size_t characterUnits(size_t& i) const {
    if constexpr (kUtf8) {
      if (static_cast<unsigned char>(text_[i]) < 0x80) {
        return 1;
      }
      const platform::Utf8Sequence sequence = platform::readUtf8Sequence(&text_[i], n_ - i);
      i += sequence.bytes - 1;
      return sequence.units;
    } else {
      return 1;
    }
  }

  // An escape is passed over whole: six units for \u, two otherwise, never
  // beyond the end of the text. Returns its units and moves i to its last
  // unit. `splitPair` tells that its last unit is the first of a surrogate
  // pair (UTF-8 only): the second is then a character of its own that
  // follows, at `splitAt_`.
  size_t passEscape(size_t& i, bool* splitPair) {
    const size_t wanted = unitAt(i + 1) == u'u' ? 6 : 2;
    if constexpr (kUtf8) {
      size_t units = 0;
      size_t j = i;
      while (units < wanted && j < n_) {
        if (static_cast<unsigned char>(text_[j]) < 0x80) {
          ++units;
          ++j;
          continue;
        }
        const platform::Utf8Sequence sequence = platform::readUtf8Sequence(&text_[j], n_ - j);
        if (units + sequence.units > wanted) {
          *splitPair = true;
          splitAt_ = j;
          ++units;
          j += sequence.bytes;
          break;
        }
        units += sequence.units;
        j += sequence.bytes;
      }
      i = j - 1;
      return units;
    } else {
      const size_t k = wanted < n_ - i ? wanted : n_ - i;
      i += k - 1;
      return k;
    }
  }

  // Passes over the characters from i, inside quotes, up to the next `quote`,
  // backslash or the end of the text and returns their UTF-16 units; i is
  // left on the unit that stopped it. Inside quotes nothing else is
  // structure, and strings are most of most texts.
  size_t passQuoted(size_t& i, uint32_t quote) const {
    size_t units = 0;
    if constexpr (kUtf8) {
      constexpr uint64_t kOnes = 0x0101010101010101ull;
      constexpr uint64_t kHighs = 0x8080808080808080ull;
      const auto hasZeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
      const uint64_t quotes = kOnes * quote;
      const uint64_t backslashes = kOnes * static_cast<uint64_t>('\\');
      while (i < n_) {
        while (n_ - i >= 8) {
          uint64_t word;
          std::memcpy(&word, &text_[i], 8);
          if (((word & kHighs) | hasZeroByte(word ^ quotes) | hasZeroByte(word ^ backslashes)) !=
              0) {
            break;
          }
          i += 8;
          units += 8;
        }
        if (i >= n_) {
          break;
        }
        const uint32_t c = code(text_[i]);
        if (c == quote || c == u'\\') {
          break;
        }
        if (c < 0x80) {
          ++units;
          ++i;
          continue;
        }
        const platform::Utf8Sequence sequence = platform::readUtf8Sequence(&text_[i], n_ - i);
        units += sequence.units;
        i += sequence.bytes;
      }
    } else {
      while (i < n_ && text_[i] != quote && text_[i] != u'\\') {
        ++i;
        ++units;
      }
    }
    return units;
  }

  // Passes over the plain characters from i outside quotes (see kPlain) and
  // returns how many; i is left on the first other unit.
  size_t passPlain(size_t& i) const {
    const size_t from = i;
    while (i < n_ && isPlain(code(text_[i]))) {
      ++i;
    }
    return i - from;
  }

  // Moves pos_ over the blanks that follow it, leaving it on the last one.
  void passBlanks() {
    size_t i = pos_ + 1;
    if constexpr (kUtf8) {
      constexpr uint64_t kSpaces = 0x2020202020202020ull;
      while (n_ > i && n_ - i >= 8) {
        uint64_t word;
        std::memcpy(&word, &text_[i], 8);
        if (word != kSpaces) {
          break;
        }
        i += 8;
      }
    }
    while (i < n_ && isSpace(code(text_[i]))) {
      ++i;
    }
    pos_ = i - 1;
  }

  bool push(JsonNode* container, bool object, size_t position) {
    if (!stack_.push({container, object ? kExpectKey : kExpectValue})) {
      return fail(JsonParseResult::kOutOfMemory, position);
    }
    return true;
  }

  // A closed container is done growing (unless a second top-level one
  // continues it): its list gives back the room that doubling left.
  static void trimClosed(JsonNode* container) {
    if (container->type == JsonType::kArray) {
      listTrim(container->value.list);
    } else if (container->type == JsonType::kObject && container->value.table != nullptr) {
      listTrim(container->value.table->order);
    }
  }

  void pop() {
    stack_.pop();
    if (!stack_.empty()) {
      stack_.top().state = kAfterValue;
    }
  }

  // The first `length` units of the text from `start` in UTF-16: in place
  // for UTF-16 (`*writable` null), else converted into `buffer`
  // (`*writable` the converted units, with room for two more). False when
  // memory runs out.
  bool tokenUnits(size_t start, size_t length, TokenBuffer<char16_t>& buffer,
                  std::u16string_view* token, char16_t** writable) {
    if constexpr (kUtf8) {
      const Text rest = text_.substr(start);
      const size_t most = length < rest.size() ? length + 1 : rest.size();
      char16_t* units = buffer.room(most);
      if (units == nullptr) {
        return false;
      }
      const size_t written = platform::utf8ToUtf16Prefix(rest, length, units);
      *token = std::u16string_view(units, written < length ? written : length);
      *writable = units;
      return true;
    } else {
      (void)buffer;
      *token = text_.substr(start, length);
      *writable = nullptr;
      return true;
    }
  }

  // Decodes the escapes of `token` in `buffer` (into which it is copied
  // unless it lies there already, `writable`); false when memory runs out.
  bool unescapeToken(std::u16string_view* token, char16_t* writable,
                     TokenBuffer<char16_t>& buffer) {
    const size_t length = token->size();
    char16_t* units = writable;
    if (units == nullptr) {
      units = buffer.room(length);
      if (units == nullptr) {
        return false;
      }
      if (length > 0) {
        std::memcpy(units, token->data(), length * sizeof(char16_t));
      }
    }
    units[length] = 0;
    *token =
        std::u16string_view(units, unescapeJsonText(units, length, decodeUnicode_, crlfNewlines_));
    return true;
  }

  // The pending key, decoded.
  // A key without a backslash decodes to itself and is read in place.
  bool decodePendingKey(std::u16string_view* key) {
    const size_t length = keyStart_ < 0 ? 0 : keyLength_;
    const size_t start = keyStart_ < 0 ? 0 : static_cast<size_t>(keyStart_);
    keyStart_ = -1;
    char16_t* writable = nullptr;
    if (!tokenUnits(start, length, keyBuffer_, key, &writable)) {
      return false;
    }
    return !keyEscaped_ || unescapeToken(key, writable, keyBuffer_);
  }

  bool openContainer(size_t position, bool object) {
    if (stack_.empty()) {
      const JsonType wanted = object ? JsonType::kObject : JsonType::kArray;
      // A second top-level container of the same kind continues the first.
      if (target_->type != wanted) {
        object ? makeObject(target_) : makeArray(target_);
      }
      return push(target_, object, position);
    }
    const OpenContainer top = stack_.top();
    if (top.state != kExpectValue) {
      return fail(JsonParseResult::kBadKey, position);
    }
    JsonNode* child = object ? newObjectNode(kParsedObjectBuckets, kParsedObjectCapacity)
                             : newArrayNode(kParsedArrayCapacity);
    if (child == nullptr) {
      return fail(JsonParseResult::kOutOfMemory, position);
    }
    bool placed;
    if (top.container->type == JsonType::kArray) {
      placed = appendElementNode(top.container, child);
    } else {
      if (keyStart_ < 0) {
        freeNode(child);
        return fail(JsonParseResult::kBadKey, position);
      }
      std::u16string_view key;
      if (!decodePendingKey(&key)) {
        freeNode(child);
        return fail(JsonParseResult::kOutOfMemory, position);
      }
      placed = addMemberNode(top.container, key, child);
    }
    if (!placed) {
      freeNode(child);
      return fail(JsonParseResult::kOutOfMemory, position);
    }
    return push(child, object, position);
  }

  // Makes the node of a token that is no string: null, a boolean or a
  // number, read from `token` (units or bytes) and keeping `ascii`, the same
  // token in ASCII, as its text. False for any other token; a node that
  // cannot be made leaves `*node` null.
  template <typename Char>
  static bool makeLiteral(std::basic_string_view<Char> token, std::string_view ascii,
                          const std::u16string_view* key, JsonNode** node) {
    int64_t integer = 0;
    if (readPlainInteger(token, &integer)) {
      *node = newInlineNumberNode(JsonType::kInteger, ascii, key);
      if (*node != nullptr) {
        (*node)->value.integer = integer;
      }
      return true;
    }
    switch (classifyLiteral(token)) {
      case JsonType::kNull:
        *node = newNullNode();
        return true;
      case JsonType::kBool:
        // The token is "true" or "false", the text a boolean node keeps.
        *node = newInlineNumberNode(JsonType::kBool, ascii, key);
        if (*node != nullptr) {
          (*node)->value.integer = ascii[0] == 't' ? 1 : 0;
        }
        return true;
      case JsonType::kDouble:
        *node = newInlineNumberNode(JsonType::kDouble, ascii, key);
        if (*node != nullptr) {
          (*node)->value.number = readDouble(token);
        }
        return true;
      case JsonType::kInteger:
        *node = newInlineNumberNode(JsonType::kInteger, ascii, key);
        if (*node != nullptr) {
          (*node)->value.integer = readInteger64(token);
        }
        return true;
      default:
        return false;
    }
  }

  // Makes the node for the token of `length` units from `start`.
  // A token without a backslash (`escaped` false) decodes to itself.
  // With `key`, a scalar node is made with that key in its own block.
  bool makeValue(size_t start, size_t length, size_t errorPosition, bool escaped,
                 const std::u16string_view* key, JsonNode** node) {
    if constexpr (kUtf8) {
      // A token that is no string is read from its bytes, unconverted: they
      // are its ASCII text, for a byte of 0x80 or above is no literal's.
      const Text rest = text_.substr(start);
      if (length == 0 || rest.empty() || !isQuote(code(rest[0]))) {
        const Text bytes = rest.substr(0, length);
        if (!makeLiteral(bytes, bytes, key, node)) {
          return fail(JsonParseResult::kBadValue, errorPosition);
        }
        if (*node == nullptr) {
          return fail(JsonParseResult::kOutOfMemory, errorPosition);
        }
        return true;
      }
    }
    std::u16string_view token;
    char16_t* writable = nullptr;
    if (!tokenUnits(start, length, valueBuffer_, &token, &writable)) {
      return fail(JsonParseResult::kOutOfMemory, errorPosition);
    }
    length = token.size();
    if (!token.empty() && isQuote(token[0])) {
      if (length < 2 || token[length - 1] != token[0]) {
        return fail(JsonParseResult::kBadValue, errorPosition);
      }
      if (!escaped) {
        *node = newInlineStringNode(token.substr(1, length - 2), key);
      } else {
        if (!unescapeToken(&token, writable, valueBuffer_)) {
          return fail(JsonParseResult::kOutOfMemory, errorPosition);
        }
        const size_t decoded = token.size();
        *node =
            newInlineStringNode(decoded < 2 ? std::u16string_view()
                                            : std::u16string_view(token.data() + 1, decoded - 2),
                                key);
      }
    } else {
      // Narrowed as the number text only: a literal holds ASCII alone.
      char* ascii = numberBuffer_.room(length);
      if (ascii == nullptr) {
        return fail(JsonParseResult::kOutOfMemory, errorPosition);
      }
      size_t narrowed = 0;
      while (narrowed < length && token[narrowed] < 0x80) {
        ascii[narrowed] = static_cast<char>(token[narrowed]);
        ++narrowed;
      }
      if (!makeLiteral(token, std::string_view(ascii, narrowed), key, node)) {
        return fail(JsonParseResult::kBadValue, errorPosition);
      }
    }
    if (*node == nullptr) {
      return fail(JsonParseResult::kOutOfMemory, errorPosition);
    }
    return true;
  }

  // Completes a token into `container` (under the pending key for an object),
  // or into the target itself when `container` is null.
  bool completeValue(size_t start, size_t length, size_t errorPosition, bool escaped,
                     JsonNode* container) {
    JsonNode* node = nullptr;
    if (container == nullptr || container->type == JsonType::kArray) {
      if (!makeValue(start, length, errorPosition, escaped, nullptr, &node)) {
        return false;
      }
      if (container == nullptr) {
        adoptNodeContent(target_, node);
        return true;
      }
      if (!appendElementNode(container, node)) {
        freeNode(node);
        return fail(JsonParseResult::kOutOfMemory, errorPosition);
      }
      return true;
    }
    bool placed;
    std::u16string_view key;
    if (keyEscaped_ && escaped) {
      // A malformed value fails before its key is decoded, and the member
      // copies the key.
      if (!makeValue(start, length, errorPosition, escaped, nullptr, &node)) {
        return false;
      }
      placed = decodePendingKey(&key) && addMemberNode(container, key, node);
    } else {
      if (!decodePendingKey(&key)) {
        return fail(JsonParseResult::kOutOfMemory, errorPosition);
      }
      if (!makeValue(start, length, errorPosition, escaped, &key, &node)) {
        return false;
      }
      placed = addMemberNode(container, key, node);
    }
    if (!placed) {
      freeNode(node);
      return fail(JsonParseResult::kOutOfMemory, errorPosition);
    }
    return true;
  }

  bool handleToken() {
    if (stack_.empty()) {
      // The text is no container, or text follows the closed top level: the
      // whole text is one value, unless scalars are allowed and dropped.
      done_ = true;
      return allowTopLevelScalar_ || completeValue(0, SIZE_MAX, 0, true, nullptr);
    }
    return stack_.top().container->type == JsonType::kArray ? handleArrayToken()
                                                            : handleObjectToken();
  }

  bool handleArrayToken() {
    OpenContainer& top = stack_.top();
    JsonNode* const array = top.container;
    if (top.state == kAfterValue) {
      top.state = kExpectValue;
      if (code(text_[pos_]) == u',') {
        return true;
      }
    }
    size_t valueStart = pos_;
    size_t count = 0;
    uint32_t quote = 0;
    bool escaped = false;
    bool closed = false;
    size_t i = pos_;
    for (; i < n_; ++i) {
      uint32_t c = code(text_[i]);
      if (quote != 0 ? (c != quote && c != u'\\') : isPlain(c)) {
        count += quote != 0 ? passQuoted(i, quote) : passPlain(i);
        if (i >= n_) {
          break;
        }
        c = code(text_[i]);
      }
      if (quote == 0 && isSpace(c)) {
        if (count == 0) {
          valueStart = i + 1;
        }
        continue;
      }
      if (isQuote(c)) {
        if (quote == 0) {
          quote = c;
        } else if (c == quote) {
          quote = 0;
        }
        ++count;
        continue;
      }
      if (c == u'\\') {
        bool splitPair = false;
        count += passEscape(i, &splitPair);
        // The pair's second unit is an ordinary character.
        count += splitPair ? 1 : 0;
        escaped = true;
        continue;
      }
      if (quote == 0) {
        if (c == u'{' || c == u'[') {
          if (count != 0) {
            return fail(JsonParseResult::kBadValue, valueStart);
          }
          pos_ = i;
          return openContainer(i, c == u'{');
        }
        if (c == u']') {
          pop();
          if (count == 0) {
            pos_ = i;
            trimClosed(array);
            return true;
          }
          closed = true;
          break;
        }
        if (c == u',') {
          break;
        }
      }
      count += characterUnits(i);
    }
    pos_ = i;
    if (quote != 0) {
      return fail(JsonParseResult::kOpenQuote, valueStart);
    }
    if (count != 0 && !completeValue(valueStart, count, valueStart, escaped, array)) {
      return false;
    }
    if (closed) {
      trimClosed(array);
    }
    return true;
  }

  bool handleObjectToken() {
    OpenContainer& top = stack_.top();
    JsonNode* const object = top.container;
    if (top.state == kAfterValue) {
      top.state = kExpectKey;
      if (code(text_[pos_]) == u',') {
        return true;
      }
    }
    int32_t state = top.state;
    keyStart_ = static_cast<ptrdiff_t>(pos_);
    keyLength_ = 0;
    keyEscaped_ = false;
    bool valueEscaped = false;
    bool keyClosed = false;
    size_t valueStart = 0;
    size_t count = 0;
    uint32_t quote = 0;
    bool popped = false;
    size_t i = pos_;
    for (; i < n_; ++i) {
      uint32_t c = code(text_[i]);
      // A closed key takes no more characters: the next one fails.
      if ((quote != 0 ? (c != quote && c != u'\\') : isPlain(c)) &&
          (state != kExpectKey || !keyClosed)) {
        (state == kExpectKey ? keyLength_ : count) +=
            quote != 0 ? passQuoted(i, quote) : passPlain(i);
        if (i >= n_) {
          break;
        }
        c = code(text_[i]);
      }
      if (quote == 0 && isSpace(c)) {
        if (state == kExpectKey) {
          if (keyLength_ == 0) {
            keyStart_ = static_cast<ptrdiff_t>(i + 1);
          }
        } else if (count == 0) {
          valueStart = i + 1;
        }
        continue;
      }
      if (quote == 0 && isQuote(c)) {
        quote = c;
        if (state == kExpectKey) {
          if (keyLength_ > 0) {
            return fail(JsonParseResult::kBadKey, i + 1);
          }
          keyStart_ = static_cast<ptrdiff_t>(i + 1);
        } else {
          ++count;
        }
        continue;
      }
      if (quote != 0 && c == quote) {
        quote = 0;
        if (state == kExpectKey) {
          keyClosed = true;
        } else {
          ++count;
        }
        continue;
      }
      if (c == u'\\') {
        bool splitPair = false;
        (state == kExpectKey ? keyLength_ : count) += passEscape(i, &splitPair);
        (state == kExpectKey ? keyEscaped_ : valueEscaped) = true;
        if (splitPair) {
          // The pair's second unit is an ordinary character.
          if (state == kExpectKey) {
            if (keyClosed) {
              return fail(JsonParseResult::kBadKey, splitAt_, 1);
            }
            ++keyLength_;
          } else {
            ++count;
          }
        }
        continue;
      }
      if (quote == 0) {
        if (c == u':' && state == kExpectKey) {
          if (keyLength_ == 0 && !keyClosed) {
            return fail(JsonParseResult::kBadKey, i);
          }
          state = kExpectValue;
          stack_.top().state = kExpectValue;
          valueStart = i + 1;
          count = 0;
          continue;
        }
        if (c == u'{' || c == u'[') {
          if (count != 0) {
            return fail(JsonParseResult::kBadValue, valueStart);
          }
          pos_ = i;
          return openContainer(i, c == u'{');
        }
        if (c == u'}') {
          pop();
          popped = true;
          if (keyLength_ == 0 && !keyClosed) {
            pos_ = i;
            keyStart_ = -1;
            trimClosed(object);
            return true;
          }
          break;
        }
        if (c == u',') {
          break;
        }
      }
      if (state == kExpectKey) {
        if (keyClosed) {
          return fail(JsonParseResult::kBadKey, i);
        }
        keyLength_ += characterUnits(i);
      } else {
        count += characterUnits(i);
      }
    }
    pos_ = i;
    if (keyLength_ > 0 && count == 0) {
      return fail(JsonParseResult::kBadValue, valueStart);
    }
    if (quote != 0) {
      return fail(JsonParseResult::kOpenQuote,
                  keyLength_ > 0 ? static_cast<size_t>(keyStart_) : valueStart);
    }
    if (!popped) {
      stack_.top().state = kExpectKey;
    }
    if (!completeValue(valueStart, count, valueStart, valueEscaped, object)) {
      return false;
    }
    if (popped) {
      trimClosed(object);
    }
    return true;
  }

  JsonNode* const target_;
  const Text text_;
  const size_t n_;
  const bool decodeUnicode_;
  const bool allowTopLevelScalar_;
  const bool crlfNewlines_;

  TokenBuffer<char16_t> keyBuffer_;    // the pending key, converted or decoded
  TokenBuffer<char16_t> valueBuffer_;  // one value token at a time, converted or decoded
  TokenBuffer<char> numberBuffer_;     // UTF-16 text: a literal's units as ASCII
  HeapStack<OpenContainer> stack_;
  size_t pos_ = 0;
  bool done_ = false;
  ptrdiff_t keyStart_ = -1;  // -1: no key pending
  size_t keyLength_ = 0;     // in UTF-16 units
  bool keyEscaped_ = false;  // the pending key holds a backslash
  size_t splitAt_ = 0;       // where the pair split by an escape starts
  JsonParseResult result_ = JsonParseResult::kOk;
  size_t errorAt_ = 0;     // an index of the text (n + 1 for kUnclosed)
  size_t errorExtra_ = 0;  // UTF-16 units past the character at errorAt_
};

// Both entry points: a text read up to its first zero, parsed into `target`
// with the records coming from the arena of the target's document.
template <typename Unit>
JsonParseResult parseUnits(JsonNode* target, std::basic_string_view<Unit> text, uint32_t options,
                           int32_t* errorPosition, bool crlfNewlines) noexcept {
  text = untilZero(text);
  if (target == nullptr || text.empty()) {
    if (errorPosition != nullptr) {
      *errorPosition = 0;
    }
    return JsonParseResult::kBadInput;
  }
  ArenaScope scope(arenaOf(target));
  Parser<Unit> parser(target, text, options, crlfNewlines);
  return parser.run(errorPosition);
}

}  // namespace

JsonParseResult parseJsonText(JsonNode* target, std::u16string_view text, uint32_t options,
                              int32_t* errorPosition, bool crlfNewlines) noexcept {
  return parseUnits(target, text, options, errorPosition, crlfNewlines);
}

JsonParseResult parseJsonTextUtf8(JsonNode* target, std::string_view text, uint32_t options,
                                  int32_t* errorPosition, bool crlfNewlines) noexcept {
  return parseUnits(target, text, options, errorPosition, crlfNewlines);
}

size_t unescapeJsonText(char16_t* text, size_t length, bool decodeUnicode,
                        bool crlfNewlines) noexcept {
  size_t r = 0;
  size_t w = 0;
  while (r < length) {
    if (text[r] != u'\\' || r + 1 >= length) {
      text[w++] = text[r++];
      continue;
    }
    const char16_t next = text[r + 1];
    char16_t decoded = 0;
    switch (next) {
      case u'\\':
      case u'/':
      case u'"':
        decoded = next;
        break;
      case u'b':
        decoded = 8;
        break;
      case u't':
        decoded = 9;
        break;
      case u'r':
        decoded = 13;
        break;
      case u'f':
        decoded = 12;
        break;
      case u'n':
        // Written in place: the pair read is at r, r + 1 and w <= r.
        if (crlfNewlines && w > 0 && text[w - 1] != u'\r') {
          text[w++] = u'\r';
        }
        decoded = u'\n';
        break;
      case u'u': {
        if (!decodeUnicode || r + 5 >= length) {
          break;
        }
        int value = 0;
        for (size_t k = r + 2; k < r + 6 && value >= 0; ++k) {
          const int digit = hexDigit(text[k]);
          value = digit < 0 ? -1 : value * 16 + digit;
        }
        if (value < 0) {
          break;
        }
        r += 6;
        if (value != 0) {
          text[w++] = static_cast<char16_t>(value);
        }
        continue;
      }
      default:
        break;
    }
    if (decoded == 0) {
      // Not an escape this decoder knows: it stays as written.
      text[w++] = text[r++];
      continue;
    }
    text[w++] = decoded;
    r += 2;
  }
  for (size_t k = w; k < length; ++k) {
    text[k] = 0;
  }
  return w;
}

JsonType classifyJsonLiteral(std::u16string_view token) noexcept {
  return classifyLiteral(token);
}

}  // namespace vantor::json
