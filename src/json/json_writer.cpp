#include "json/json_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "json/heap_stack.h"
#include "json/json_node.h"
#include "json/json_text.h"
#include "platform/codec.h"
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

// Which ASCII units a string (bit 1) or a key (bit 2, the slash as well)
// writes escaped.
constexpr auto kEscapeTable = [] {
  std::array<unsigned char, 128> table{};
  for (int c = 0; c < 0x20; ++c) {
    table[c] = 3;
  }
  table['\\'] = 3;
  table['"'] = 3;
  table['/'] = 2;
  return table;
}();

// The escape of one unit that the table marks.
std::u16string_view escapeOf(char16_t unit, char16_t (&scratch)[6]) {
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
      return u"\\/";
    default:
      break;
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

template <typename Out>
void appendQuoted(Out& out, std::u16string_view text, bool escape, bool escapeSlash) {
  out.append(u'"');
  if (!escape) {
    out.append(text);
  } else {
    const unsigned char mask = escapeSlash ? 2 : 1;
    size_t runStart = 0;
    char16_t scratch[6];
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
      const char16_t unit = text[i];
      if (unit < 0x80 && (kEscapeTable[unit] & mask) != 0) {
        out.append(text.substr(runStart, i - runStart));
        out.append(escapeOf(unit, scratch));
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

template <typename Out>
void appendAscii(Out& out, const std::string& ascii) {
  for (char c : ascii) {
    out.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
}

template <typename Out>
void appendNumber(Out& out, const JsonNode* node) {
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

template <typename Out>
void appendScalar(Out& out, const JsonNode* node, bool escape) {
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

// The children of a container, in member or index order.
JsonNode* const* childrenOf(const JsonNode* node) {
  const JsonList* list = nullptr;
  if (node->type == JsonType::kArray) {
    list = node->value.list;
  } else if (node->value.table != nullptr) {
    list = node->value.table->order;
  }
  return list == nullptr ? nullptr : reinterpret_cast<JsonNode* const*>(list->items);
}

struct Frame {
  const JsonNode* container;
  JsonNode* const* children;
  int32_t count;
  int32_t next;  // children started so far
};

template <typename Out>
bool writeTree(const JsonNode* node, Out& out, bool pretty, bool escape) {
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
    return stack.push({value, childrenOf(value), childCount(value), 0});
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
    const JsonNode* child = frame.children[frame.next++];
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

// Bytes in a code page, converted piece by piece as the writer appends them:
// every piece ends at an ASCII unit or at a string's end, so the result is
// the same as converting the whole UTF-16 text.
class ByteSink {
 public:
  ByteSink(std::string& out, platform::CodePage codePage) : out_(out), codePage_(codePage) {}
  bool ok() const { return true; }
  void append(std::u16string_view text) {
    // ASCII, nearly every piece, is copied here; the codec takes the rest
    // from the first other unit on.
    const size_t n = text.size();
    const size_t start = out_.size();
    out_.resize(start + n);
    char* w = out_.data() + start;
    size_t i = 0;
    while (i < n && text[i] < 0x80) {
      w[i] = static_cast<char>(text[i]);
      ++i;
    }
    if (i < n) {
      out_.resize(start + i);
      platform::appendUtf16AsCodePage(out_, text.substr(i), codePage_);
    }
  }
  void append(char16_t unit) {
    if (unit < 0x80) {
      out_.push_back(static_cast<char>(unit));
    } else {
      append(std::u16string_view(&unit, 1));
    }
  }
  void appendRepeated(char16_t unit, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      append(unit);
    }
  }

 private:
  std::string& out_;
  const platform::CodePage codePage_;
};

}  // namespace

bool writeJsonText(const JsonNode* node, JsonTextBuilder& out, bool pretty, bool escape) noexcept {
  return writeTree(node, out, pretty, escape);
}

bool writeJsonBytes(const JsonNode* node, std::string& out, platform::CodePage codePage,
                    bool pretty, bool escape, int32_t initialSize) noexcept {
  try {
    out.reserve(initialSize <= 0 ? 1024 : static_cast<size_t>(initialSize));
    ByteSink sink(out, codePage);
    return writeTree(node, sink, pretty, escape);
  } catch (...) {
    out.clear();
    return false;
  }
}

}  // namespace vantor::json
