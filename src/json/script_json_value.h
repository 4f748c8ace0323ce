// The data values ScriptJson holds: JavaScript's values restricted to data.
//
// A value is undefined (nothing, also an array hole), null, a boolean, a
// double, a UTF-16 string, an array or an object. Objects keep their members
// in insertion order; setting an existing member keeps its place. Values own
// their children outright (no two places share a child), so a copy is deep.
// Not thread-safe; a value is used by one thread at a time.
#ifndef VANTOR_JSON_SCRIPT_JSON_VALUE_H_
#define VANTOR_JSON_SCRIPT_JSON_VALUE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vantor::json {

class ScriptValue;
struct ScriptMember;

// An object's members in insertion order, found by name in constant time.
class ScriptObject {
 public:
  ScriptObject();
  ScriptObject(const ScriptObject& other);
  ScriptObject& operator=(const ScriptObject& other);
  ScriptObject(ScriptObject&& other) noexcept;
  ScriptObject& operator=(ScriptObject&& other) noexcept;
  ~ScriptObject();

  // Returns the value of member `name`, or null when there is none.
  ScriptValue* find(std::u16string_view name);
  const ScriptValue* find(std::u16string_view name) const;

  // Sets member `name`; a new member goes last. Returns the stored value.
  ScriptValue& set(std::u16string_view name, ScriptValue value);
  ScriptValue& set(std::u16string&& name, ScriptValue value);

  // Appends member `name`, which the object does not have yet, holding
  // nothing, and returns its value. Unlike set, the name is not looked for.
  ScriptValue& appendNew(std::u16string&& name);

  // Removes member `name`, if there is one.
  void erase(std::u16string_view name);

  const std::vector<ScriptMember>& members() const { return members_; }
  size_t size() const;

 private:
  void indexMember(size_t position);

  std::vector<ScriptMember> members_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const {
      return std::hash<std::u16string_view>{}(name);
    }
  };
  using Index = std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>>;
  // Built once the object is large enough for a linear search to cost more;
  // held apart so that the many small objects stay small to make and move.
  std::unique_ptr<Index> index_;
};

class ScriptValue {
 public:
  // The order of the alternatives below.
  enum class Kind : uint8_t {
    kUndefined,
    kNull,
    kBoolean,
    kNumber,
    kString,
    kArray,
    kObject,
  };
  using Array = std::vector<ScriptValue>;
  struct Undefined {};
  struct Null {};

  ScriptValue() = default;
  ScriptValue(Null) : data_(Null{}) {}
  explicit ScriptValue(bool value) : data_(value) {}
  explicit ScriptValue(double value) : data_(value) {}
  explicit ScriptValue(std::u16string value) : data_(std::move(value)) {}
  explicit ScriptValue(Array value) : data_(std::move(value)) {}
  explicit ScriptValue(ScriptObject value) : data_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is(Kind kind) const { return this->kind() == kind; }
  // Returns whether the value is null or undefined (JavaScript's `== null`).
  bool isNullish() const { return kind() <= Kind::kNull; }

  // REQUIRES: the value is of the kind named.
  bool boolean() const { return std::get<bool>(data_); }
  double number() const { return std::get<double>(data_); }
  const std::u16string& string() const { return std::get<std::u16string>(data_); }
  const Array& array() const { return std::get<Array>(data_); }
  Array& array() { return std::get<Array>(data_); }
  const ScriptObject& object() const { return std::get<ScriptObject>(data_); }
  ScriptObject& object() { return std::get<ScriptObject>(data_); }

  // Make the value an empty string, array or object and return it, for a
  // reader that fills values where they are kept.
  std::u16string& makeString() { return data_.emplace<std::u16string>(); }
  Array& makeArray() { return data_.emplace<Array>(); }
  ScriptObject& makeObject() { return data_.emplace<ScriptObject>(); }

 private:
  std::variant<Undefined, Null, bool, double, std::u16string, Array, ScriptObject> data_;
};

struct ScriptMember {
  std::u16string name;
  ScriptValue value;
};

// Returns how many arrays and objects nest in `value` at its deepest: 0 for a
// scalar, 1 for [] or [1], 2 for [[]]. Walks without recursion.
size_t scriptNestingDepth(const ScriptValue& value);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_VALUE_H_
