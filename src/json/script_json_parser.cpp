/*
 * Parses strict JSON by recursive descent, building the value tree in place as it goes. One
 * position runs through the text; readValue picks a reader by the first unit, and arrays and
 * objects call readValue again for their contents with the depth raised by one. The first refusal
 * records its message and position, and each caller returns false at once, so that record survives
 * to the top. The entry function parses into a local value and hands it over when the whole
 * document has been accepted.
 */
#include "json/script_json_parser.h"

#include "json/script_json_number.h"

namespace vantor::json {
namespace {

// Each read method starts with position_ on the first unit of its construct and, on success,
// leaves it just past the last one. The text is held as a view, so it must outlive the reader.
class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  bool readDocument(ScriptValue& value) {
    skipBlanks();
    if (!readValue(value, 0)) {
      return false;
    }
    skipBlanks();
    return position_ == text_.size() || fail("Unexpected non-whitespace character after JSON");
  }

  const ScriptParseFailure& failure() const { return failure_; }

 private:
  // Returns false in every case, so a caller can record the failure and leave in one statement.
  bool fail(const char* message) {
    failure_.position = position_;
    failure_.message = message;
    return false;
  }

  bool failUnexpected() {
    return fail(position_ >= text_.size() ? "Unexpected end of JSON input"
                                          : "Unexpected token in JSON");
  }

  void skipBlanks() {
    while (position_ < text_.size()) {
      const char16_t unit = text_[position_];
      if (unit != u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r') {
        return;
      }
      ++position_;
    }
  }

  bool consume(char16_t unit) {
    if (position_ < text_.size() && text_[position_] == unit) {
      ++position_;
      return true;
    }
    return false;
  }

  bool readWord(std::u16string_view word) {
    // substr shortens itself at the end of the text, so a cut-off word such as "tru" simply
    // compares unequal.
    if (text_.substr(position_, word.size()) != word) {
      // Point at the first unit that differs, as a reader going unit by unit stops there.
      size_t same = 0;
      while (position_ + same < text_.size() && same < word.size() &&
             text_[position_ + same] == word[same]) {
        ++same;
      }
      position_ += same;
      return failUnexpected();
    }
    position_ += word.size();
    return true;
  }

  bool readValue(ScriptValue& value, int depth) {
    if (position_ >= text_.size()) {
      return failUnexpected();
    }
    switch (text_[position_]) {
      case u'{':
        // The outermost container has depth 1, so kScriptMaxDepth levels are accepted and the next
        // one is refused.
        return readObject(value, depth + 1);
      case u'[':
        return readArray(value, depth + 1);
      case u'"':
        return readString(value.makeString());
      case u't':
        // The value is set before the word is checked; that is harmless because a wrong word fails
        // the whole parse and the result is dropped.
        value = ScriptValue(true);
        return readWord(u"true");
      case u'f':
        value = ScriptValue(false);
        return readWord(u"false");
      case u'n':
        value = ScriptValue(ScriptValue::Null{});
        return readWord(u"null");
      default:
        // Any other unit comes here, a stray "]" or letter included; it measures as no number and
        // is reported as unexpected.
        return readNumber(value);
    }
  }

  bool readNumber(ScriptValue& value) {
    // "01" reads as 0 and leaves the 1 behind, which then fails in the caller, where a comma, a
    // closing bracket or the end was due.
    const size_t length = scanJsonNumber(text_.substr(position_));
    if (length == 0) {
      // Step to the unit that broke the number, for the failure position.
      if (position_ < text_.size() && text_[position_] == u'-') {
        ++position_;
      }
      return failUnexpected();
    }
    value = ScriptValue(readDecimalNumber(text_.substr(position_, length)));
    position_ += length;
    return true;
  }

  bool readString(std::u16string& out) {
    ++position_;  // the opening quote
    // Marks the first unit not yet copied to `out`. Plain runs are copied in one piece when a
    // quote or backslash ends them, and the mark moves past each escape.
    size_t runStart = position_;
    while (true) {
      // Most units are plain; pass over them without touching the member.
      size_t end = position_;
      while (end < text_.size() && text_[end] != u'"' && text_[end] != u'\\' &&
             text_[end] >= 0x20) {
        ++end;
      }
      position_ = end;
      if (position_ >= text_.size()) {
        return fail("Unterminated string in JSON");
      }
      const char16_t unit = text_[position_];
      if (unit == u'"') {
        out.append(text_.substr(runStart, position_ - runStart));
        ++position_;
        return true;
      }
      if (unit < 0x20) {
        return fail("Bad control character in string literal in JSON");
      }
      if (unit != u'\\') {
        ++position_;
        continue;
      }
      out.append(text_.substr(runStart, position_ - runStart));
      ++position_;
      if (position_ >= text_.size()) {
        return fail("Unterminated string in JSON");
      }
      const char16_t escape = text_[position_++];
      switch (escape) {
        case u'"':
          out += u'"';
          break;
        case u'\\':
          out += u'\\';
          break;
        case u'/':
          out += u'/';
          break;
        case u'b':
          out += u'\b';
          break;
        case u'f':
          out += u'\f';
          break;
        case u'n':
          out += u'\n';
          break;
        case u'r':
          out += u'\r';
          break;
        case u't':
          out += u'\t';
          break;
        case u'u': {
          char16_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = position_ < text_.size() ? hexDigitValue(text_[position_]) : -1;
            if (digit < 0) {
              return fail("Bad Unicode escape in JSON");
            }
            code = static_cast<char16_t>(code * 16 + digit);
            ++position_;
          }
          out += code;
          break;
        }
        default:
          // Steps back so that the failure position names the bad character after the backslash,
          // not the one behind it.
          --position_;
          return fail("Bad escaped character in JSON");
      }
      runStart = position_;
    }
  }

  bool readArray(ScriptValue& value, int depth) {
    // Checked before anything is read, so the recursion, and with it the stack, has a fixed limit.
    if (depth > kScriptMaxDepth) {
      return fail("JSON nested too deeply");
    }
    ++position_;
    // Values are read where they are kept; a refused text leaves them
    // half-built, and the caller drops them.
    ScriptValue::Array& elements = value.makeArray();
    skipBlanks();
    if (!consume(u']')) {
      while (true) {
        skipBlanks();
        // The reference to the new element stays valid during the nested read, because nothing is
        // added to this array until that read returns. After a comma a value is required, so
        // "[1,]" fails here.
        if (!readValue(elements.emplace_back(), depth)) {
          return false;
        }
        skipBlanks();
        if (consume(u']')) {
          break;
        }
        if (!consume(u',')) {
          return failUnexpected();
        }
      }
    }
    return true;
  }

  bool readObject(ScriptValue& value, int depth) {
    if (depth > kScriptMaxDepth) {
      return fail("JSON nested too deeply");
    }
    ++position_;
    ScriptObject& members = value.makeObject();
    skipBlanks();
    if (!consume(u'}')) {
      while (true) {
        skipBlanks();
        // Applies to the first member and after each comma alike, which refuses both bare names
        // and a trailing comma.
        if (position_ >= text_.size() || text_[position_] != u'"') {
          return failUnexpected();
        }
        std::u16string name;
        if (!readString(name)) {
          return false;
        }
        skipBlanks();
        if (!consume(u':')) {
          return failUnexpected();
        }
        skipBlanks();
        // A later duplicate replaces the earlier value in its place.
        if (ScriptValue* earlier = members.find(name)) {
          // The new value is read apart, and the earlier one is replaced once it is complete:
          // {"a":1,"b":2,"a":3} keeps "a" first, with the value 3.
          ScriptValue member;
          if (!readValue(member, depth)) {
            return false;
          }
          *earlier = std::move(member);
        } else if (!readValue(members.appendNew(std::move(name)), depth)) {
          return false;
        }
        skipBlanks();
        if (consume(u'}')) {
          break;
        }
        if (!consume(u',')) {
          return failUnexpected();
        }
      }
    }
    return true;
  }

  std::u16string_view text_;
  // Stays within 0 to text_.size(); substr would throw on a start beyond the end.
  size_t position_ = 0;
  ScriptParseFailure failure_;
};

}  // namespace

bool parseScriptJson(std::u16string_view text, ScriptValue& value, ScriptParseFailure* failure) {
  Reader reader(text);
  ScriptValue result;
  if (!reader.readDocument(result)) {
    if (failure != nullptr) {
      *failure = reader.failure();
    }
    return false;
  }
  value = std::move(result);
  return true;
}

}  // namespace vantor::json
