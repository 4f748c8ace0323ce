// The JSON writer as it was before its direct byte and unit writers: the tree
// written piece by piece into a UTF-16 text, which the byte forms then
// converted whole. The reference the fast writer is checked against.
#ifndef VANTOR_TESTS_JSON_REFERENCE_REFERENCE_WRITER_H_
#define VANTOR_TESTS_JSON_REFERENCE_REFERENCE_WRITER_H_

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "json/heap_stack.h"
#include "json/json_node.h"
#include "json/json_text.h"
#include "json/json_types.h"
#include "platform/codec.h"
#include "platform/number_text.h"

namespace vantor::json::reference {
namespace writer_detail {

// The old writer's output: a UTF-16 text that cannot fail short of an
// exception.
class TextOut {
 public:
  bool ok() const { return true; }
  void append(std::u16string_view text) { text_.append(text); }
  void append(char16_t unit) { text_.push_back(unit); }
  void appendRepeated(char16_t unit, size_t count) { text_.append(count, unit); }
  std::u16string& text() { return text_; }

 private:
  std::u16string text_;
};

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
inline std::u16string_view escapeOf(char16_t unit, char16_t (&scratch)[6]) {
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
inline void appendQuoted(Out& out, std::u16string_view text, bool escape, bool escapeSlash) {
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

inline bool hasDigit(std::string_view text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      return true;
    }
  }
  return false;
}

template <typename Out>
inline void appendAscii(Out& out, const std::string& ascii) {
  for (char c : ascii) {
    out.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
}

template <typename Out>
inline void appendNumber(Out& out, const JsonNode* node) {
  const std::string_view text = jsonTextView(node->numberText);
  if (node->type == JsonType::kDouble && !std::isfinite(node->value.number) && !hasDigit(text)) {
    out.append(u"null");
  } else if (node->numberText != nullptr) {
    appendAscii(out, std::string(text));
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
inline void appendScalar(Out& out, const JsonNode* node, bool escape) {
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
      appendAscii(out, std::string(jsonTextView(node->numberText)));
      break;
  }
}

inline bool isContainer(const JsonNode* node) {
  return node->type == JsonType::kArray || node->type == JsonType::kObject;
}

// The children of a container, in member or index order.
inline JsonNode* const* childrenOf(const JsonNode* node) {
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
inline bool writeTree(const JsonNode* node, Out& out, bool pretty, bool escape) {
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

}  // namespace writer_detail

// The node's JSON text as the old writer wrote it in UTF-16.
inline std::u16string writeJsonText(const JsonNode* node, bool pretty, bool escape) {
  writer_detail::TextOut out;
  writer_detail::writeTree(node, out, pretty, escape);
  return std::move(out.text());
}

// The same text in `codePage`, converted whole, as toJson and toJsonUtf8
// wrote it before they wrote bytes directly.
inline std::string writeJsonBytes(const JsonNode* node, platform::CodePage codePage, bool pretty,
                                  bool escape) {
  return platform::utf16ToCodePage(writeJsonText(node, pretty, escape), codePage);
}

}  // namespace vantor::json::reference

#endif  // VANTOR_TESTS_JSON_REFERENCE_REFERENCE_WRITER_H_
