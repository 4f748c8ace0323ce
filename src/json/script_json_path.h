// Member paths of ScriptJson: their grammar and how they read and write.
//
// A path is a JavaScript member expression: an identifier, then any number of
// `.name`, `[n]` (a JSON number), `['text']` or `["text"]` (JavaScript string
// literals); no blanks. Each accessor names a property key: `[1]` and `['1']`
// are the same key. Reading follows JavaScript on data values: an object's
// own member; an array's or a string's element at a canonical index, or its
// "length"; nothing for any other key and for any key of a boolean or number;
// a failure for any key of null or undefined. The only head is "da", the
// root; any other identifier is an unknown variable, a failure. Thread-safe:
// no state; values are used by one thread at a time.
#ifndef VANTOR_JSON_SCRIPT_JSON_PATH_H_
#define VANTOR_JSON_SCRIPT_JSON_PATH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/script_json_value.h"

namespace vantor::json {

inline constexpr std::u16string_view kScriptRootName = u"da";

struct ScriptPath {
  std::u16string head;
  std::vector<std::u16string> keys;
};

// Parses `text` into `path`. Returns false when `text` is not a member path.
bool parseScriptPath(std::u16string_view text, ScriptPath& path);

// Returns whether `text` is one identifier name, a path without accessors.
bool isScriptIdentifierName(std::u16string_view text);

// Returns the array index a property key names: a canonical decimal integer
// from 0 to 2^32 - 2, as JavaScript's array indices are.
std::optional<uint32_t> scriptArrayIndex(std::u16string_view key);

// The value a read found: one held in the tree, or one made by the read
// (a string's character or a length).
class ScriptRead {
 public:
  const ScriptValue& value() const { return stored_ != nullptr ? *stored_ : made_; }
  void setStored(const ScriptValue* value) { stored_ = value; }
  void setMade(ScriptValue value) {
    stored_ = nullptr;
    made_ = std::move(value);
  }

 private:
  const ScriptValue* stored_ = nullptr;
  ScriptValue made_;
};

// Reads `key` of `base` into `out`. Returns false when `base` is null or
// undefined (a TypeError).
bool readScriptMember(const ScriptValue& base, std::u16string_view key, ScriptRead& out);

// Reads `path` into `out`. Returns false on an evaluation failure.
bool readScriptPath(const ScriptValue& root, const ScriptPath& path, ScriptRead& out);

// Where a write to a path lands.
struct ScriptPlace {
  enum class Kind {
    kFailure,    // a member of null or undefined, or an unknown head
    kPrimitive,  // a property of a string, number or boolean: writes vanish
    kRoot,       // the root variable itself
    kMember,     // key of the array or object `container`
  };
  Kind kind = Kind::kFailure;
  ScriptValue* container = nullptr;
  std::u16string_view key;
  // For kPrimitive: the key names a string's character or length, which
  // cannot be deleted.
  bool fixedKey = false;
};

// Finds where writes to `path` land. The place refers into `path` and `root`.
ScriptPlace findScriptPlace(ScriptValue& root, const ScriptPath& path);

// Stores `value` at `place`. Returns whether it was stored; an array keeps
// only its elements and length, and grows by at most kScriptMaxArrayGrowth
// in one write (the rest would be holes).
inline constexpr uint32_t kScriptMaxArrayGrowth = 1u << 16;
bool assignScriptPlace(ScriptValue& root, const ScriptPlace& place, ScriptValue value);

// Returns the value stored at `place`, or null when there is none (a hole
// counts as stored).
ScriptValue* storedScriptValue(ScriptValue& root, const ScriptPlace& place);

// Deletes what is at `place` (JavaScript's delete). Returns false for a
// failure, the root and a length, true otherwise.
bool deleteScriptPlace(const ScriptPlace& place);

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_PATH_H_
