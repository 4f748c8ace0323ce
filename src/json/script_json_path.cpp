/*
 * Parses JavaScript-style property paths and uses them to read, assign and delete inside a value
 * tree. A path becomes a head name and a list of string keys, with bracketed numbers turned into
 * the text JavaScript would use as the key. Plain reads follow the keys through readScriptMember,
 * which can also produce values that are stored nowhere, such as a length or a character. Changes
 * take two steps: findScriptPlace walks to the holder of the last key and describes the place,
 * then the assign, lookup or delete function acts on it. A place points into the tree, so it must
 * be used before the tree changes in another way.
 */
#include "json/script_json_path.h"

#include <limits>

#include "json/script_json_identifier.h"
#include "json/script_json_number.h"

namespace vantor::json {
namespace {

// The largest index is 2^32 - 2, because a length, one more than the last index, may be at most
// 2^32 - 1.
constexpr uint32_t kMaxArrayIndex = 4294967294u;

// Reads one code point at `position`, moving past it; a lone surrogate is
// read as itself.
char32_t readCodePoint(std::u16string_view text, size_t& position) {
  // The caller must ensure that position is inside the text. The units D83D DE00 give 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600.
  const char16_t unit = text[position++];
  if (unit >= 0xD800 && unit <= 0xDBFF && position < text.size() && text[position] >= 0xDC00 &&
      text[position] <= 0xDFFF) {
    const char16_t low = text[position++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

bool readIdentifier(std::u16string_view text, size_t& position, std::u16string& name) {
  const size_t start = position;
  if (position >= text.size() || !isIdentifierStart(readCodePoint(text, position))) {
    return false;
  }
  while (position < text.size()) {
    // Looks ahead with a copy, so position stays on the "." or "[" that ends the name.
    size_t next = position;
    if (!isIdentifierPart(readCodePoint(text, next))) {
      break;
    }
    position = next;
  }
  name.assign(text.substr(start, position - start));
  return true;
}

void appendCodePoint(char32_t codePoint, std::u16string& out) {
  if (codePoint < 0x10000) {
    out += static_cast<char16_t>(codePoint);
  } else {
    // Reverses the joining in readCodePoint: 0x1F600 less 0x10000 is 0xF600, whose upper bits give
    // D83D and whose lower ten bits give DE00.
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

// Reads `count` hexadecimal digits. Returns -1 when they are not there.
int32_t readHex(std::u16string_view text, size_t& position, int count) {
  // Callers ask for 2 or 4 digits, so the value is at most 0xFFFF and can't be confused with -1.
  int32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const int digit = position < text.size() ? hexDigitValue(text[position]) : -1;
    if (digit < 0) {
      return -1;
    }
    value = value * 16 + digit;
    ++position;
  }
  return value;
}

// Reads the escape after a backslash of a string literal into `out`.
bool readEscape(std::u16string_view text, size_t& position, std::u16string& out) {
  if (position >= text.size()) {
    return false;
  }
  const char16_t unit = text[position++];
  switch (unit) {
    case u'b':
      out += u'\b';
      return true;
    case u'f':
      out += u'\f';
      return true;
    case u'n':
      out += u'\n';
      return true;
    case u'r':
      out += u'\r';
      return true;
    case u't':
      out += u'\t';
      return true;
    case u'v':
      out += u'\v';
      return true;
    case u'\r':
      // CR LF is a single line break, so the continuation takes both units.
      if (position < text.size() && text[position] == u'\n') {
        ++position;
      }
      return true;  // a line continuation
    case u'\n':
    case 0x2028:
    case 0x2029:
      return true;
    case u'x': {
      const int32_t code = readHex(text, position, 2);
      if (code < 0) {
        return false;
      }
      out += static_cast<char16_t>(code);
      return true;
    }
    case u'u': {
      if (position < text.size() && text[position] == u'{') {
        ++position;
        char32_t code = 0;
        size_t digits = 0;
        while (position < text.size() && hexDigitValue(text[position]) >= 0) {
          code = code * 16 + static_cast<char32_t>(hexDigitValue(text[position++]));
          if (code > 0x10FFFF) {
            return false;
          }
          ++digits;
        }
        // Refuses empty braces as well as a missing closing brace.
        if (digits == 0 || position >= text.size() || text[position] != u'}') {
          return false;
        }
        ++position;
        appendCodePoint(code, out);
        return true;
      }
      const int32_t code = readHex(text, position, 4);
      if (code < 0) {
        return false;
      }
      out += static_cast<char16_t>(code);
      return true;
    }
    default:
      break;
  }
  if (unit >= u'0' && unit <= u'7') {
    // Legacy octal escapes: up to three digits, at most \377.
    int32_t code = unit - u'0';
    // A first digit above 3 would pass \377 with three digits, so it takes two at most: \101 is
    // 65, "A", while \477 is \47 (39) followed by a plain "7".
    const int maxDigits = unit <= u'3' ? 3 : 2;
    for (int i = 1; i < maxDigits && position < text.size() && text[position] >= u'0' &&
                    text[position] <= u'7';
         ++i) {
      code = code * 8 + (text[position++] - u'0');
    }
    out += static_cast<char16_t>(code);
    return true;
  }
  out += unit;  // any other character stands for itself
  return true;
}

bool readStringLiteral(std::u16string_view text, size_t& position, std::u16string& out) {
  // The opening quote decides which one closes the literal; the other kind is an ordinary
  // character inside it.
  const char16_t quote = text[position++];
  out.clear();
  while (position < text.size()) {
    const char16_t unit = text[position++];
    if (unit == quote) {
      return true;
    }
    if (unit == u'\\') {
      if (!readEscape(text, position, out)) {
        return false;
      }
    } else if (unit == u'\n' || unit == u'\r') {
      return false;
    } else {
      out += unit;
    }
  }
  return false;
}

// Accepts a quoted string or a JSON number right between the brackets; blanks around it are
// refused.
bool readBracket(std::u16string_view text, size_t& position, std::u16string& key) {
  ++position;  // '['
  if (position >= text.size()) {
    return false;
  }
  if (text[position] == u'\'' || text[position] == u'"') {
    if (!readStringLiteral(text, position, key)) {
      return false;
    }
  } else {
    const size_t length = scanJsonNumber(text.substr(position));
    if (length == 0) {
      return false;
    }
    key.clear();
    // Rewriting the number gives different spellings one key: [1], [1.0] and [1e0] all become "1",
    // the same key as ['1'].
    appendScriptNumber(readDecimalNumber(text.substr(position, length)), key);
    position += length;
  }
  if (position >= text.size() || text[position] != u']') {
    return false;
  }
  ++position;
  return true;
}

// Returns the member or element `key` of an object or array, or null.
ScriptValue* childInTree(ScriptValue& value, std::u16string_view key) {
  if (value.is(ScriptValue::Kind::kObject)) {
    return value.object().find(key);
  }
  if (value.is(ScriptValue::Kind::kArray)) {
    const auto index = scriptArrayIndex(key);
    // A hole within the length is found too, as a pointer to its undefined value; null means that
    // the index lies beyond the end.
    if (index && *index < value.array().size()) {
      return &value.array()[*index];
    }
  }
  return nullptr;
}

bool isIndexBelow(std::u16string_view key, size_t size) {
  const std::optional<uint32_t> index = scriptArrayIndex(key);
  return index && *index < size;
}

// Resizes `elements` to `size`, new places as holes. Refuses to grow by more
// than kScriptMaxArrayGrowth.
bool resizeArray(ScriptValue::Array& elements, double size) {
  // The comparison is done in doubles before the cast, so a huge size is refused before anything
  // is allocated. A smaller size passes and drops the tail.
  if (size > static_cast<double>(elements.size()) + kScriptMaxArrayGrowth) {
    return false;
  }
  elements.resize(static_cast<size_t>(size));
  return true;
}

}  // namespace

bool parseScriptPath(std::u16string_view text, ScriptPath& path) {
  size_t position = 0;
  // Old keys are cleared first, so a path object can be used again. On failure it keeps what was
  // read up to then.
  path.keys.clear();
  if (!readIdentifier(text, position, path.head)) {
    return false;
  }
  // Both readers overwrite this buffer. The path x.a[0]['b c'] gives the head "x" and the keys
  // "a", "0" and "b c".
  std::u16string key;
  while (position < text.size()) {
    if (text[position] == u'.') {
      ++position;
      if (!readIdentifier(text, position, key)) {
        return false;
      }
    } else if (text[position] == u'[') {
      if (!readBracket(text, position, key)) {
        return false;
      }
    } else {
      return false;
    }
    path.keys.push_back(key);
  }
  return true;
}

bool isScriptIdentifierName(std::u16string_view text) {
  size_t position = 0;
  // Unlike readIdentifier, which stops at the first foreign unit, this check demands that the
  // whole text is one name.
  if (text.empty() || !isIdentifierStart(readCodePoint(text, position))) {
    return false;
  }
  while (position < text.size()) {
    if (!isIdentifierPart(readCodePoint(text, position))) {
      return false;
    }
  }
  return true;
}

std::optional<uint32_t> scriptArrayIndex(std::u16string_view key) {
  // Just the canonical spelling is an index, so "01" is an ordinary name. Ten digits are enough
  // for the largest index, and they can't overflow the 64-bit sum.
  if (key.empty() || key.size() > 10 || (key[0] == u'0' && key.size() > 1)) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (const char16_t unit : key) {
    if (unit < u'0' || unit > u'9') {
      return std::nullopt;
    }
    value = value * 10 + (unit - u'0');
  }
  if (value > kMaxArrayIndex) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Returns false for null and undefined bases alone, where JavaScript throws a TypeError; a member
// that is merely missing succeeds with undefined. Values found in the tree are handed out by
// pointer, the rest are made for the read.
bool readScriptMember(const ScriptValue& base, std::u16string_view key, ScriptRead& out) {
  using Kind = ScriptValue::Kind;
  switch (base.kind()) {
    case Kind::kUndefined:
    case Kind::kNull:
      return false;
    case Kind::kBoolean:
    case Kind::kNumber:
      out.setMade(ScriptValue());
      return true;
    case Kind::kString: {
      const std::u16string& text = base.string();
      if (key == u"length") {
        // The length counts UTF-16 units, so a character outside the basic plane counts as two,
        // and an index can return half of it.
        out.setMade(ScriptValue(static_cast<double>(text.size())));
      } else if (const auto index = scriptArrayIndex(key); index && *index < text.size()) {
        out.setMade(ScriptValue(std::u16string(1, text[*index])));
      } else {
        out.setMade(ScriptValue());
      }
      return true;
    }
    case Kind::kArray: {
      const ScriptValue::Array& elements = base.array();
      if (key == u"length") {
        out.setMade(ScriptValue(static_cast<double>(elements.size())));
      } else if (const auto index = scriptArrayIndex(key); index && *index < elements.size()) {
        out.setStored(&elements[*index]);
      } else {
        out.setMade(ScriptValue());
      }
      return true;
    }
    case Kind::kObject:
      if (const ScriptValue* member = base.object().find(key)) {
        out.setStored(member);
      } else {
        out.setMade(ScriptValue());
      }
      return true;
  }
  return false;
}

bool readScriptPath(const ScriptValue& root, const ScriptPath& path, ScriptRead& out) {
  if (path.head != kScriptRootName) {
    return false;
  }
  out.setStored(&root);
  for (const std::u16string& key : path.keys) {
    // The base of this step may be held by `out` itself, so the result goes to a separate read and
    // is moved over afterwards.
    ScriptRead next;
    if (!readScriptMember(out.value(), key, next)) {
      return false;
    }
    out = std::move(next);
  }
  // With {"a":1}, reading .b succeeds with undefined, while .b.c fails because its base is
  // undefined.
  return true;
}

ScriptPlace findScriptPlace(ScriptValue& root, const ScriptPath& path) {
  ScriptPlace place;
  if (path.head != kScriptRootName) {
    return place;
  }
  if (path.keys.empty()) {
    place.kind = ScriptPlace::Kind::kRoot;
    return place;
  }
  // Walk to the value that holds the last key. Containers are reached through
  // the tree; a read that makes a value (a character, a length) or finds
  // nothing ends the walk on a primitive or a failure.
  ScriptValue* base = &root;  // the walk's value while it is in the tree
  ScriptRead made;
  bool baseMade = false;
  // Stops before the last key, which need not exist yet: an assignment may be about to create it.
  for (size_t i = 0; i + 1 < path.keys.size(); ++i) {
    const std::u16string& key = path.keys[i];
    if (!baseMade) {
      if (ScriptValue* child = childInTree(*base, key)) {
        base = child;
        continue;
      }
    }
    // Reached when the key is not stored in the tree. What comes back is a made value, which has
    // no place in the tree, so from here on the walk stays on made values.
    ScriptRead next;
    if (!readScriptMember(baseMade ? made.value() : *base, key, next)) {
      return place;
    }
    made = std::move(next);
    baseMade = true;
  }
  const ScriptValue& holder = baseMade ? made.value() : *base;
  const std::u16string& key = path.keys.back();
  if (holder.isNullish()) {
    return place;
  }
  if (baseMade ||
      !(holder.is(ScriptValue::Kind::kArray) || holder.is(ScriptValue::Kind::kObject))) {
    place.kind = ScriptPlace::Kind::kPrimitive;
    place.key = key;
    // Records that a string's length and its existing characters can't be deleted: on "abc" the
    // keys "length" and "1" are fixed and "7" is not. deleteScriptPlace relies on this flag.
    place.fixedKey = holder.is(ScriptValue::Kind::kString) &&
                     (key == u"length" || isIndexBelow(key, holder.string().size()));
    return place;
  }
  place.kind = ScriptPlace::Kind::kMember;
  // baseMade is false here, so base still points to the real array or object in the tree and not
  // to a temporary value.
  place.container = base;
  place.key = key;
  return place;
}

bool assignScriptPlace(ScriptValue& root, const ScriptPlace& place, ScriptValue value) {
  switch (place.kind) {
    case ScriptPlace::Kind::kFailure:
    case ScriptPlace::Kind::kPrimitive:
      return false;
    case ScriptPlace::Kind::kRoot:
      root = std::move(value);
      return true;
    case ScriptPlace::Kind::kMember:
      break;
  }
  if (place.container->is(ScriptValue::Kind::kObject)) {
    place.container->object().set(place.key, std::move(value));
    return true;
  }
  ScriptValue::Array& elements = place.container->array();
  if (const auto index = scriptArrayIndex(place.key)) {
    // Assigning index 5 to an array of 2 grows it to 6 and leaves holes at 2, 3 and 4. A refused
    // growth changes nothing.
    if (*index >= elements.size() && !resizeArray(elements, static_cast<double>(*index) + 1)) {
      return false;
    }
    elements[*index] = std::move(value);
    return true;
  }
  if (place.key == u"length") {
    // A length must be a whole number from 0 to 2^32 - 1 (else a RangeError).
    double length = std::numeric_limits<double>::quiet_NaN();
    if (value.is(ScriptValue::Kind::kNumber)) {
      length = value.number();
    } else if (value.is(ScriptValue::Kind::kString)) {
      length = stringToScriptNumber(value.string());
    } else if (value.is(ScriptValue::Kind::kBoolean)) {
      length = value.boolean() ? 1 : 0;
    }
    // NaN fails these comparisons, so null, arrays, objects and non-numeric strings are refused
    // with it. The range is tested before the cast, which would be undefined for a double outside
    // it. "3" passes, while 2.5 fails because it differs from 2.
    if (!(length >= 0 && length <= 4294967295.0 &&
          length == static_cast<double>(static_cast<uint64_t>(length)))) {
      return false;
    }
    return resizeArray(elements, length);
  }
  // Named properties of an array are no data: nothing keeps them.
  return false;
}

ScriptValue* storedScriptValue(ScriptValue& root, const ScriptPlace& place) {
  switch (place.kind) {
    case ScriptPlace::Kind::kRoot:
      return &root;
    case ScriptPlace::Kind::kMember:
      break;
    default:
      return nullptr;
  }
  // Gives null for a member that does not exist, so a caller can tell it from one that holds null.
  return childInTree(*place.container, place.key);
}

bool deleteScriptPlace(const ScriptPlace& place) {
  switch (place.kind) {
    case ScriptPlace::Kind::kFailure:
    case ScriptPlace::Kind::kRoot:
      return false;
    case ScriptPlace::Kind::kPrimitive:
      // Deleting a key that a primitive does not have succeeds, as in JavaScript.
      return !place.fixedKey;
    case ScriptPlace::Kind::kMember:
      break;
  }
  if (place.container->is(ScriptValue::Kind::kObject)) {
    // The result is true whether or not the member existed.
    place.container->object().erase(place.key);
    return true;
  }
  if (place.key == u"length") {
    return false;
  }
  ScriptValue::Array& elements = place.container->array();
  if (const auto index = scriptArrayIndex(place.key); index && *index < elements.size()) {
    // The array keeps its length: deleting "1" from [1,2,3] leaves three places, and enumeration
    // then skips the middle one.
    elements[*index] = ScriptValue();  // a hole
  }
  return true;
}

}  // namespace vantor::json
