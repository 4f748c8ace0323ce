// JsonPath: how every handle operation names a node below a start node.
//
// Keys are separated by "."; "[n]" names an array's element or an object's
// n-th member in member order; "[]" names the next new element (index -1); a
// backslash before ".", "[", "]" or a backslash takes that character
// literally (before anything else, and at the end, a backslash is itself).
// Empty keys between separators are passed over, so "a..b" is "a.b", and an
// empty path names the start node. Index digits are read with an optional
// leading "-" up to the first other character and saturate at the int32_t
// range.
//
// A path is split afresh for every operation; nothing is cached. Never
// throws: when a step cannot be stored, the steps made so far are the path.
#ifndef VANTOR_JSON_JSON_PATH_H_
#define VANTOR_JSON_JSON_PATH_H_

#include <cstdint>
#include <string_view>

#include "json/heap_stack.h"
#include "json/json_types.h"

namespace vantor::json {

struct JsonPathStep {
  enum Kind : int32_t { kKey = 1, kIndex = 2 };
  Kind kind;
  int32_t keyStart;  // key steps: where the key lies in the path's text
  int32_t keyLength;
  int32_t index;  // index steps: the number, -1 for "[]"
};

// The steps of one path. Owns a copy of the path text with its escapes
// removed, into which the key steps point.
class JsonPath {
 public:
  explicit JsonPath(std::u16string_view path) noexcept;
  JsonPath(const JsonPath&) = delete;
  JsonPath& operator=(const JsonPath&) = delete;
  ~JsonPath();

  size_t stepCount() const { return steps_.size(); }
  const JsonPathStep& step(size_t i) const { return steps_[i]; }
  std::u16string_view key(const JsonPathStep& step) const {
    return std::u16string_view(text_ + step.keyStart, static_cast<size_t>(step.keyLength));
  }

 private:
  char16_t* text_ = nullptr;
  HeapStack<JsonPathStep> steps_;
};

// The node `path` names below `start`, or null. Nothing is created.
JsonNode* findNode(JsonNode* start, std::u16string_view path) noexcept;
JsonNode* findNode(JsonNode* start, const JsonPath& path) noexcept;

// The node `path` names below `start`, created as needed: a key step makes a
// non-object an empty object and adds a null member; an index step makes a
// non-array an empty array and fills nulls up to the index ("[]" appends). An
// index more than kMaxElementGap past the end gives null. Null for no start.
JsonNode* findOrCreateNode(JsonNode* start, std::u16string_view path) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_PATH_H_
