#include "json/json_writer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "json/heap_stack.h"
#include "json/json_node.h"
#include "json/json_text.h"
#include "platform/heap.h"
#include "platform/number_text.h"

namespace vantor::json {

JsonTextBuilder::JsonTextBuilder(int32_t initialSize) noexcept {
  const size_t units = initialSize <= 0 ? 1024 : static_cast<size_t>(initialSize);
  buffer_ = static_cast<char16_t*>(platform::heapAllocate((units + 1) * sizeof(char16_t)));
  if (buffer_ != nullptr) {
    capacity_ = units + 1;
    ok_ = true;
  }
}

JsonTextBuilder::~JsonTextBuilder() {
  platform::heapFree(buffer_);
}

bool JsonTextBuilder::reserveMore(size_t units) noexcept {
  if (!ok_) {
    return false;
  }
  if (units < capacity_ - length_) {
    return true;
  }
  constexpr size_t kMaxUnits = SIZE_MAX / sizeof(char16_t) / 4;
  if (units > kMaxUnits || capacity_ > kMaxUnits) {
    ok_ = false;
    return false;
  }
  const size_t grown = capacity_ * 2 + units + 1;
  auto* buffer = static_cast<char16_t*>(platform::heapAllocate(grown * sizeof(char16_t)));
  if (buffer == nullptr) {
    ok_ = false;
    return false;
  }
  std::memcpy(buffer, buffer_, length_ * sizeof(char16_t));
  platform::heapFree(buffer_);
  buffer_ = buffer;
  capacity_ = grown;
  return true;
}

bool JsonTextBuilder::append(std::u16string_view text) noexcept {
  if (!reserveMore(text.size())) {
    return false;
  }
  if (text.empty()) {
    return true;
  }
  std::memcpy(buffer_ + length_, text.data(), text.size() * sizeof(char16_t));
  length_ += text.size();
  return true;
}

bool JsonTextBuilder::appendRepeated(char16_t unit, size_t count) noexcept {
  if (!reserveMore(count)) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    buffer_[length_++] = unit;
  }
  return true;
}

namespace {

constexpr std::u16string_view kNewline = u"\r\n";

// The escape of one unit, or an empty view when the unit is written as is.
std::u16string_view escapeOf(char16_t unit, bool escapeSlash, char16_t (&scratch)[6]) {
  switch (unit) {
    case u'\\':
      return u"\\\\";
    case u'"':
      return u"\\\"";
    case u'\b':
      return u"\\b";
    case u'\t':
      return u"\\t";
    case u'\n':
      return u"\\n";
    case u'\f':
      return u"\\f";
    case u'\r':
      return u"\\r";
    case u'/':
      return escapeSlash ? u"\\/" : u"";
    default:
      break;
  }
  if (unit >= 0x20) {
    return {};
  }
  // Other control characters: a strict reader (the relay server) accepts
  // them only as \u escapes.
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  scratch[0] = u'\\';
  scratch[1] = u'u';
  scratch[2] = u'0';
  scratch[3] = u'0';
  scratch[4] = kHex[unit >> 4];
  scratch[5] = kHex[unit & 0xF];
  return std::u16string_view(scratch, 6);
}

void appendQuoted(JsonTextBuilder& out, std::u16string_view text, bool escape, bool escapeSlash) {
  out.append(u'"');
  if (!escape) {
    out.append(text);
  } else {
    size_t runStart = 0;
    char16_t scratch[6];
    for (size_t i = 0; i < text.size(); ++i) {
      const std::u16string_view escaped = escapeOf(text[i], escapeSlash, scratch);
      if (!escaped.empty()) {
        out.append(text.substr(runStart, i - runStart));
        out.append(escaped);
        runStart = i + 1;
      }
    }
    out.append(text.substr(runStart));
  }
  out.append(u'"');
}

bool hasDigit(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      return true;
    }
  }
  return false;
}

void appendAscii(JsonTextBuilder& out, const std::string& ascii) {
  for (char c : ascii) {
    out.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
}

void appendNumber(JsonTextBuilder& out, const JsonNode* node) {
  const std::u16string_view text = jsonTextView(node->numberText);
  if (node->type == JsonType::kDouble && !std::isfinite(node->value.number) && !hasDigit(text)) {
    out.append(u"null");
  } else if (node->numberText != nullptr) {
    out.append(text);
  } else {
    try {
      appendAscii(out, node->type == JsonType::kDouble
                           ? platform::formatDoubleG13(node->value.number)
                           : platform::formatInteger(node->value.integer));
    } catch (...) {
      out.append(u"null");
    }
  }
}

void appendScalar(JsonTextBuilder& out, const JsonNode* node, bool escape) {
  switch (node->type) {
    case JsonType::kNull:
      out.append(u"null");
      break;
    case JsonType::kDouble:
    case JsonType::kInteger:
      appendNumber(out, node);
      break;
    case JsonType::kBool:
      out.append(node->value.integer != 0 ? u"true" : u"false");
      break;
    case JsonType::kString:
      appendQuoted(out, jsonTextView(node->value.text), escape, false);
      break;
    default:
      // A node of no known kind writes its number text, if any.
      out.append(jsonTextView(node->numberText));
      break;
  }
}

bool isContainer(const JsonNode* node) {
  return node->type == JsonType::kArray || node->type == JsonType::kObject;
}

struct Frame {
  const JsonNode* container;
  int32_t count;
  int32_t next;  // children started so far
};

}  // namespace

bool writeJsonText(const JsonNode* node, JsonTextBuilder& out, bool pretty, bool escape) noexcept {
  if (node == nullptr) {
    return out.ok();
  }
  HeapStack<Frame> stack;
  // Opens `value` (pushing a container) or writes it whole.
  auto begin = [&](const JsonNode* value) -> bool {
    if (!isContainer(value)) {
      appendScalar(out, value, escape);
      return true;
    }
    const bool object = value->type == JsonType::kObject;
    out.append(object ? u'{' : u'[');
    if (object && pretty) {
      out.append(kNewline);
    }
    return stack.push({value, childCount(value), 0});
  };
  if (!begin(node)) {
    return false;
  }
  while (!stack.empty() && out.ok()) {
    Frame& frame = stack.top();
    const bool object = frame.container->type == JsonType::kObject;
    const bool lineBreaks = object && pretty;
    // The depth of the frame's children: the frames open so far.
    const size_t depth = stack.size();
    if (frame.next > 0) {
      if (frame.next < frame.count) {
        out.append(u',');
      }
      if (lineBreaks) {
        out.append(kNewline);
      }
    }
    if (frame.next == frame.count) {
      if (lineBreaks) {
        out.appendRepeated(u'\t', depth - 1);
      }
      out.append(object ? u'}' : u']');
      stack.pop();
      continue;
    }
    const JsonNode* child = childAt(frame.container, frame.next++);
    if (object) {
      if (pretty) {
        out.appendRepeated(u'\t', depth);
      }
      appendQuoted(out, jsonTextView(child->key), escape, true);
      out.append(u':');
    }
    if (!begin(child)) {
      return false;
    }
  }
  return out.ok();
}

}  // namespace vantor::json
