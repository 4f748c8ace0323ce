/*
 * Counts, lists and merges parsed JSON values by JavaScript's enumeration and coercion rules. Leaf
 * collection and object merging both run through one for-in style walker that hands each key and
 * child to a callback, and both recurse through it for nested values. Merging into an array takes
 * another route: it reads the source's length and then its numbered members one by one. Member
 * reads go through the path reader, so a merge meets null and undefined just as a path lookup
 * does.
 */
#include "json/script_json_library.h"

#include <cmath>
#include <limits>

#include "json/script_json_number.h"
#include "json/script_json_path.h"
#include "json/script_json_writer.h"

namespace vantor::json {
namespace {

using Kind = ScriptValue::Kind;

// Calls visit(key, value) for every property for-in enumerates on `value`.
template <typename Visit>
void forEachEnumerable(const ScriptValue& value, Visit&& visit) {
  // One buffer serves all index keys, so the view passed to visit holds good for that call alone;
  // a visitor that keeps a key must copy it.
  std::u16string key;
  switch (value.kind()) {
    case Kind::kObject:
      for (const ScriptMember& member : value.object().members()) {
        visit(std::u16string_view(member.name), member.value);
      }
      return;
    case Kind::kArray: {
      const ScriptValue::Array& elements = value.array();
      for (size_t i = 0; i < elements.size(); ++i) {
        // An undefined element counts as a hole: of [1, hole, 3] the keys "0" and "2" are visited.
        if (!elements[i].is(Kind::kUndefined)) {
          key.clear();
          appendScriptNumber(static_cast<double>(i), key);
          visit(std::u16string_view(key), elements[i]);
        }
      }
      return;
    }
    case Kind::kString: {
      const std::u16string& text = value.string();
      for (size_t i = 0; i < text.size(); ++i) {
        key.clear();
        appendScriptNumber(static_cast<double>(i), key);
        visit(std::u16string_view(key), ScriptValue(std::u16string(1, text[i])));
      }
      return;
    }
    default:
      return;
  }
}

// Returns the number `i < value` compares against: JavaScript's ToNumber of
// a length property on data values.
double lengthNumber(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::kNumber:
      return value.number();
    case Kind::kString:
      return stringToScriptNumber(value.string());
    case Kind::kBoolean:
      return value.boolean() ? 1 : 0;
    case Kind::kNull:
      return 0;
    default:
      // NaN makes every later comparison false, so a source without a usable length, such as {},
      // appends nothing and still succeeds.
      return std::numeric_limits<double>::quiet_NaN();
  }
}

bool appendElementsOf(ScriptValue::Array& target, const ScriptValue& source) {
  ScriptRead length;
  if (!readScriptMember(source, u"length", length)) {
    return false;  // the length of null or undefined
  }
  const double count = lengthNumber(length.value());
  // Tested before the first push, so a refused append leaves the target as it was.
  if (count > kScriptMaxArrayGrowth) {
    return false;
  }
  std::u16string key;
  // A fractional length rounds up: 2.5 admits i = 0, 1 and 2. Positions the source lacks are
  // appended as undefined.
  for (double i = 0; i < count; ++i) {
    key.clear();
    appendScriptNumber(i, key);
    ScriptRead element;
    readScriptMember(source, key, element);
    target.push_back(element.value());
  }
  return true;
}

}  // namespace

int32_t countElements(const ScriptValue& value) {
  return value.is(Kind::kArray) ? static_cast<int32_t>(value.array().size()) : 0;
}

void collectMemberNames(const ScriptValue& value, std::vector<std::u16string>& names) {
  if (!value.is(Kind::kObject)) {
    return;
  }
  for (const ScriptMember& member : value.object().members()) {
    names.push_back(member.name);
  }
}

void collectLeafValues(const ScriptValue& value, bool recursive,
                       std::vector<std::u16string>& texts) {
  forEachEnumerable(value, [&](std::u16string_view, const ScriptValue& child) {
    switch (child.kind()) {
      case Kind::kString:
      case Kind::kNumber:
      case Kind::kBoolean: {
        std::u16string text;
        appendScriptText(child, text);
        texts.push_back(std::move(text));
        break;
      }
      case Kind::kArray:
      case Kind::kObject:
        if (recursive) {
          collectLeafValues(child, recursive, texts);
        }
        break;
      default:
        break;
    }
  });
}

// Merging {"a":5,"b":{"d":3}} into {"a":1,"b":{"c":2}} gives {"a":5,"b":{"c":2,"d":3}}.
bool mergeScriptValue(ScriptValue& target, const ScriptValue& source) {
  if (target.is(Kind::kArray)) {
    return appendElementsOf(target.array(), source);
  }
  bool merged = true;
  forEachEnumerable(source, [&](std::u16string_view key, const ScriptValue& member) {
    // The walker can't be stopped from inside, so after a failure the remaining visits do nothing.
    if (!merged) {
      return;
    }
    ScriptRead current;
    if (!readScriptMember(target, key, current)) {
      merged = false;  // a member of null
      return;
    }
    switch (current.value().kind()) {
      case Kind::kUndefined:
      case Kind::kBoolean:
      case Kind::kNumber:
      case Kind::kString:
        // Only objects keep members; on the rest the write vanishes.
        if (target.is(Kind::kObject)) {
          target.object().set(key, member);
        }
        break;
      case Kind::kNull:
      case Kind::kArray:
      case Kind::kObject:
        if (target.is(Kind::kObject)) {
          // On an object target, a null, array or object read here came from a stored member, so
          // find returns a pointer that can be dereferenced. A null member fails in the recursive
          // call as soon as the source enumerates a key, and stays null if it enumerates none.
          merged = mergeScriptValue(*target.object().find(key), member);
        }
        break;
    }
  });
  return merged;
}

}  // namespace vantor::json
