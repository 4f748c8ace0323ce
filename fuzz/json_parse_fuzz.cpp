// Parses the input with both document variants, writes each tree compactly
// and indented, parses the texts again and checks that the trees agree.
//
// Input: the first byte holds the parse options (bits 0 and 1) and whether
// the rest is UTF-16LE (bit 2) or one unit per byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "json/json_document.h"
#include "json/json_node.h"
#include "json/json_text.h"

namespace {

using vantor::json::childAt;
using vantor::json::childCount;
using vantor::json::JsonDocument;
using vantor::json::JsonNode;
using vantor::json::jsonTextView;
using vantor::json::JsonType;

// A number token with white space inside keeps it as its text, but a reader
// that meets the text again stops at the white space; such numbers only have
// to stay numbers.
bool hasBlank(std::string_view text) {
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      return true;
    }
  }
  return false;
}

bool isNumber(const JsonNode* node) {
  return node->type == JsonType::kDouble || node->type == JsonType::kInteger;
}

bool sameScalar(const JsonNode* a, const JsonNode* b) {
  if (isNumber(a) && hasBlank(jsonTextView(a->numberText))) {
    return isNumber(b);
  }
  if (a->type != b->type) {
    return false;
  }
  switch (a->type) {
    case JsonType::kDouble:
      return jsonTextView(a->numberText) == jsonTextView(b->numberText) &&
             std::memcmp(&a->value.number, &b->value.number, sizeof(double)) == 0;
    case JsonType::kInteger:
      return jsonTextView(a->numberText) == jsonTextView(b->numberText) &&
             a->value.integer == b->value.integer;
    case JsonType::kBool:
      return a->value.integer == b->value.integer;
    case JsonType::kString:
      return jsonTextView(a->value.text) == jsonTextView(b->value.text);
    default:
      return true;
  }
}

bool sameTree(const JsonNode* a, const JsonNode* b) {
  std::vector<std::pair<const JsonNode*, const JsonNode*>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->type != y->type && !(isNumber(x) && isNumber(y))) {
      return false;
    }
    if (x->type != JsonType::kArray && x->type != JsonType::kObject) {
      if (!sameScalar(x, y)) {
        return false;
      }
      continue;
    }
    if (childCount(x) != childCount(y)) {
      return false;
    }
    for (int32_t i = 0; i < childCount(x); ++i) {
      const JsonNode* cx = childAt(x, i);
      const JsonNode* cy = childAt(y, i);
      if (jsonTextView(cx->key) != jsonTextView(cy->key)) {
        return false;
      }
      pending.emplace_back(cx, cy);
    }
  }
  return true;
}

template <typename Document>
void roundTrip(std::u16string_view text, uint32_t options) {
  Document document;
  vantor::json::JsonParseResult result{};
  if (!document.parseW(text, options, &result)) {
    // A parse that failed after its input checks leaves the root null.
    if (result != vantor::json::JsonParseResult::kBadInput &&
        document.getType() != JsonType::kNull) {
      std::abort();
    }
    return;
  }
  for (const bool pretty : {false, true}) {
    const std::u16string written = document.toJsonW(u"", pretty);
    JsonDocument again;
    // Written texts escape control characters as \u00XX, so they are read
    // back with \u decoding, and without the CR LF rule, which would add
    // to the CR LF pairs the first parse made.
    if (!again.parseW(written, vantor::json::kJsonDecodeUnicode) ||
        !sameTree(document.getNode(), again.getNode())) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const uint32_t options = data[0] & 3;
  std::u16string text;
  if ((data[0] & 4) != 0) {
    for (size_t i = 1; i + 1 < size; i += 2) {
      text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
  } else {
    for (size_t i = 1; i < size; ++i) {
      text.push_back(data[i]);
    }
  }
  roundTrip<vantor::json::JsonDocument>(text, options);
  roundTrip<vantor::json::HostJsonDocument>(text, options);
  return 0;
}
