/*
 * Splits a path such as a.b[2] into key and index steps, then follows them through a tree of JSON
 * nodes. The JsonPath constructor fills text_ and steps_ in one scan, and the lookups replay the
 * steps in order, each from the node the last one reached. findNode stops at the first missing
 * node and creates nothing, while findOrCreateNode converts and adds nodes as it goes and keeps
 * those changes even when it later returns null.
 */
#include "json/json_path.h"

#include <limits>

#include "json/json_node.h"
#include "json/json_text.h"

namespace vantor::json {
namespace {

bool isEscapable(char16_t c) {
  return c == u'.' || c == u'[' || c == u']' || c == u'\\';
}

// Clamps after each digit, so the int64_t product cannot overflow however many digits follow.
// "-7x" gives -7, a text that starts with another character gives 0, and a huge negative number
// stops at -2147483647.
int32_t readIndex(std::u16string_view digits) {
  size_t i = 0;
  const bool negative = !digits.empty() && digits[0] == u'-';
  if (negative) {
    ++i;
  }
  int64_t value = 0;
  for (; i < digits.size() && digits[i] >= u'0' && digits[i] <= u'9'; ++i) {
    value = value * 10 + (digits[i] - u'0');
    if (value > std::numeric_limits<int32_t>::max()) {
      value = std::numeric_limits<int32_t>::max();
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

JsonPath::JsonPath(std::u16string_view path) noexcept {
  path = untilZero(path);
  if (path.empty() || path.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return;
  }
  text_ = copyJsonText(path);
  if (text_ == nullptr) {
    return;
  }
  // `w` is the position in the text with its escapes removed; every position
  // the scan keeps refers to that text.
  const auto length = static_cast<int32_t>(path.size());
  int32_t w = 0;
  int32_t segmentStart = 0;
  int32_t bracketStart = 0;
  bool bracketSeen = false;
  // Runs one turn past the last unit so that the end closes a final key just as a separator does.
  // For "a.b[2]" the scan pushes the key at 0, the key at 2 and index 2; the end then finds j
  // equal to segmentStart and adds nothing.
  for (int32_t r = 0; r <= length; ++r) {
    const char16_t c = r < length ? path[r] : u'\0';
    // An escaped unit is stored without reaching the separator tests below. From here on w trails
    // r and can never pass it, so the shortened text fits in the copy.
    if (c == u'\\' && r + 1 < length && isEscapable(path[r + 1])) {
      text_[w++] = path[++r];
      continue;
    }
    const int32_t j = w;
    if (r < length) {
      text_[w++] = c;
    }
    bool ok = true;
    if (r == length || c == u'.' || c == u'[') {
      if (j > segmentStart) {
        ok = steps_.push({JsonPathStep::kKey, segmentStart, j - segmentStart, 0});
      }
      if (c == u'[') {
        bracketStart = j + 1;
        bracketSeen = true;
      }
      segmentStart = j + 1;
    } else if (c == u']') {
      if (bracketSeen) {
        const int32_t index =
            bracketStart == j ? -1
                              : readIndex(std::u16string_view(
                                    text_ + bracketStart, static_cast<size_t>(j - bracketStart)));
        ok = steps_.push({JsonPathStep::kIndex, 0, 0, index});
      }
      segmentStart = j + 1;
    }
    if (!ok) {
      return;
    }
  }
}

JsonPath::~JsonPath() {
  freeJsonText(text_);
}

JsonNode* findNode(JsonNode* start, const JsonPath& path) noexcept {
  JsonNode* current = start;
  for (size_t i = 0; i < path.stepCount() && current != nullptr; ++i) {
    const JsonPathStep& step = path.step(i);
    current = step.kind == JsonPathStep::kKey ? findMember(current, path.key(step))
                                              : childAt(current, step.index);
  }
  return current;
}

JsonNode* findNode(JsonNode* start, std::u16string_view path) noexcept {
  if (start == nullptr) {
    return nullptr;
  }
  const JsonPath steps(path);
  return findNode(start, steps);
}

JsonNode* findOrCreateNode(JsonNode* start, std::u16string_view path) noexcept {
  if (start == nullptr) {
    return nullptr;
  }
  const JsonPath steps(path);
  JsonNode* current = start;
  for (size_t i = 0; i < steps.stepCount(); ++i) {
    const JsonPathStep& step = steps.step(i);
    if (step.kind == JsonPathStep::kKey) {
      const std::u16string_view key = steps.key(step);
      if (current->type != JsonType::kObject) {
        makeObject(current);
      }
      JsonNode* member = findMember(current, key);
      if (member == nullptr) {
        member = newNullNode();
        // Until the insertion succeeds the new node belongs to this function, which must free it
        // on failure.
        if (!addMemberNode(current, key, member)) {
          freeNode(member);
          return nullptr;
        }
      }
      current = member;
      continue;
    }
    if (i == 0 && current->type != JsonType::kArray) {
      makeArray(current);
    }
    const int32_t count = childCount(current);
    const int32_t index = step.index < 0 ? count : step.index;
    if (current->type != JsonType::kArray) {
      makeArray(current);
    }
    JsonNode* element = childAt(current, index);
    if (element == nullptr) {
      // Tested before filling, so a far index adds no elements. With one element present and index
      // 3, the loop appends three nulls and the last of them is the result.
      if (index - childCount(current) > kMaxElementGap) {
        return nullptr;
      }
      while (childCount(current) <= index) {
        JsonNode* filler = newNullNode();
        if (!appendElementNode(current, filler)) {
          freeNode(filler);
          return nullptr;
        }
      }
      element = childAt(current, index);
    }
    current = element;
  }
  return current;
}

}  // namespace vantor::json
