#include "json/json_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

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

// The builder's buffer as the writer fills it: units are written from its
// end on, and the length is set when the write stops.
struct JsonTextBuilderAccess {
  static char16_t* begin(JsonTextBuilder& b) { return b.buffer_; }
  static char16_t* tail(JsonTextBuilder& b) { return b.buffer_ + b.length_; }
  // The last unit of the capacity stays for the terminating zero.
  static char16_t* end(JsonTextBuilder& b) { return b.buffer_ + b.capacity_ - 1; }
  static bool reserveMore(JsonTextBuilder& b, size_t units) { return b.reserveMore(units); }
  static void setLength(JsonTextBuilder& b, size_t length) {
    b.length_ = length;
    b.buffer_[length] = 0;
  }
};

namespace {

// A buffer that cannot grow ends the write: thrown inside the writer, caught
// at its entry points.
struct WriteFailed {};

// What the writer does with each ASCII unit of a text, in each of its modes.
enum UnitClass : unsigned char {
  kPlain = 0,
  kEscaped = 1,
  kEnd = 2,  // the text's terminating zero
};

enum TextMode { kStringMode = 0, kKeyMode = 1, kRawMode = 2 };

// Strings escape backslash, quote and control units; keys the slash as well;
// raw texts (no escaping, number texts) only stop at their zero.
constexpr auto kUnitClasses = [] {
  std::array<std::array<unsigned char, 128>, 3> table{};
  for (int mode = 0; mode < 3; ++mode) {
    if (mode != kRawMode) {
      for (int c = 1; c < 0x20; ++c) {
        table[mode][c] = kEscaped;
      }
      table[mode]['\\'] = kEscaped;
      table[mode]['"'] = kEscaped;
    }
    table[mode][0] = kEnd;
  }
  table[kKeyMode]['/'] = kEscaped;
  return table;
}();

// The escape of every ASCII unit a class table marks, padded to eight units
// so that it is copied whole.
struct Escape {
  char text[8];
  unsigned char length;
};

constexpr auto kEscapes = [] {
  std::array<Escape, 128> table{};
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int c = 0; c < 128; ++c) {
    Escape& e = table[c];
    char shortForm = 0;
    switch (c) {
      case '\\':
        shortForm = '\\';
        break;
      case '"':
        shortForm = '"';
        break;
      case '/':
        shortForm = '/';
        break;
      case '\b':
        shortForm = 'b';
        break;
      case '\t':
        shortForm = 't';
        break;
      case '\n':
        shortForm = 'n';
        break;
      case '\f':
        shortForm = 'f';
        break;
      case '\r':
        shortForm = 'r';
        break;
      default:
        break;
    }
    e.text[0] = '\\';
    if (shortForm != 0) {
      e.text[1] = shortForm;
      e.length = 2;
    } else {
      // Other control characters: a strict reader (the relay server) accepts
      // them only as \u escapes.
      e.text[1] = 'u';
      e.text[2] = '0';
      e.text[3] = '0';
      e.text[4] = kHex[c >> 4];
      e.text[5] = kHex[c & 0xF];
      e.length = 6;
    }
  }
  return table;
}();

// Enough room for whatever the writer puts between two checks: one escape,
// one encoded character, a few structural units.
constexpr size_t kSlack = 16;

// How many children ahead the walk asks for a record.
constexpr int32_t kPrefetchAhead = 6;

constexpr char kTabs[] =
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
constexpr size_t kTabRun = sizeof(kTabs) - 1;

// UTF-16 units into a JsonTextBuilder.
class UnitOutput {
 public:
  using Unit = char16_t;
  explicit UnitOutput(JsonTextBuilder& builder) : builder_(builder) {}
  Unit* start() { return JsonTextBuilderAccess::tail(builder_); }
  Unit* end() { return JsonTextBuilderAccess::end(builder_); }
  // Makes room for `units` more after `w`; returns where `w` now is.
  Unit* grow(Unit* w, size_t units) {
    JsonTextBuilderAccess::setLength(builder_, static_cast<size_t>(w - begin()));
    if (!JsonTextBuilderAccess::reserveMore(builder_, units)) {
      throw WriteFailed{};
    }
    return JsonTextBuilderAccess::tail(builder_);
  }
  void finish(Unit* w) {
    JsonTextBuilderAccess::setLength(builder_, static_cast<size_t>(w - begin()));
  }

 private:
  Unit* begin() { return JsonTextBuilderAccess::begin(builder_); }
  JsonTextBuilder& builder_;
};

// Bytes into a std::string, which is kept at its full capacity while the
// writer fills it and cut to what was written at the end.
class ByteOutput {
 public:
  using Unit = char;
  explicit ByteOutput(std::string& out) : out_(out), start_(out.size()) {
    out_.resize(out_.capacity());
  }
  Unit* start() { return out_.data() + start_; }
  Unit* end() { return out_.data() + out_.size(); }
  Unit* grow(Unit* w, size_t units) {
    const size_t used = static_cast<size_t>(w - out_.data());
    out_.resize(std::max(out_.size() * 2, used + units));
    return out_.data() + used;
  }
  void finish(Unit* w) { out_.resize(static_cast<size_t>(w - out_.data())); }

 private:
  std::string& out_;
  const size_t start_;
};

// How units from U+0080 on are written.
struct Utf16Units {
  // Units are copied as they are, lone surrogates too.
  static char16_t* putOther(char16_t* w, const char16_t*& p) {
    *w++ = *p++;
    return w;
  }
};

struct Utf8Bytes {
  // One character: a pair of surrogates gives four bytes, a lone surrogate
  // U+FFFD, as the codec writes them.
  static char* putOther(char* w, const char16_t*& p) {
    char32_t cp = *p++;
    if (cp < 0x800) {
      w[0] = static_cast<char>(0xC0 | (cp >> 6));
      w[1] = static_cast<char>(0x80 | (cp & 0x3F));
      return w + 2;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      // The text's zero follows its last unit, so *p is always readable.
      if (cp <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
        w[0] = static_cast<char>(0xF0 | (cp >> 18));
        w[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        w[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        w[3] = static_cast<char>(0x80 | (cp & 0x3F));
        return w + 4;
      }
      cp = 0xFFFD;
    }
    w[0] = static_cast<char>(0xE0 | (cp >> 12));
    w[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    w[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return w + 3;
  }
};

// GBK goes through the codec a run of non-ASCII units at a time (the
// conversion has no state, so runs give the bytes the whole text gives).
struct GbkBytes {};

template <typename Output, typename Encoding>
class TreeWriter {
 public:
  using Unit = typename Output::Unit;

  TreeWriter(Output& output, bool pretty, bool escape)
      : output_(output), pretty_(pretty), escape_(escape) {}

  void write(const JsonNode* root) {
    w_ = output_.start();
    if (output_.end() - w_ < static_cast<ptrdiff_t>(kSlack * 2)) {
      grow(kSlack);
    } else {
      limit_ = output_.end() - kSlack;
    }
    writeTree(root);
    output_.finish(w_);
  }

 private:
  // Makes room for `units` more plus the slack; every writer below calls it
  // or checks against limit_ before it writes.
  void ensure(size_t units) {
    if (static_cast<size_t>(output_.end() - w_) < units + kSlack) {
      grow(units);
    }
  }

  void grow(size_t units) {
    w_ = output_.grow(w_, units + kSlack);
    limit_ = output_.end() - kSlack;
  }

  void putAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      w_[i] = static_cast<Unit>(text[i]);
    }
    w_ += length;
  }

  void putTabs(size_t count) {
    while (count > 0) {
      const size_t run = count < kTabRun ? count : kTabRun;
      ensure(run);
      putAscii(kTabs, run);
      count -= run;
    }
  }

  // The text up to its zero (null reads as ""), escaped by the mode's table.
  void putText(const char16_t* p, TextMode mode) {
    if (p == nullptr) {
      return;
    }
    const unsigned char* classes = kUnitClasses[mode].data();
    // Locals: byte stores may alias the members, which would be read again
    // after every unit.
    Unit* w = w_;
    Unit* limit = limit_;
    for (;;) {
      if (w >= limit) {
        w_ = w;
        grow(kSlack);
        w = w_;
        limit = limit_;
      }
      const char16_t unit = *p;
      if (unit < 0x80) {
        const unsigned char cls = classes[unit];
        if (cls == kPlain) {
          *w++ = static_cast<Unit>(unit);
          ++p;
          continue;
        }
        if (cls == kEnd) {
          break;
        }
        const Escape& e = kEscapes[unit];
        for (size_t i = 0; i < 8; ++i) {
          w[i] = static_cast<Unit>(e.text[i]);
        }
        w += e.length;
        ++p;
        continue;
      }
      if constexpr (std::is_same_v<Encoding, GbkBytes>) {
        const char16_t* runEnd = p + 1;
        while (*runEnd >= 0x80) {
          ++runEnd;
        }
        const auto length = static_cast<size_t>(runEnd - p);
        w_ = w;
        ensure(length * 2);
        w = platform::putUtf16AsGbk(w_, std::u16string_view(p, length));
        limit = limit_;
        p = runEnd;
      } else {
        w = Encoding::putOther(w, p);
      }
    }
    w_ = w;
  }

  void putQuoted(const char16_t* text, TextMode mode) {
    *w_++ = '"';
    putText(text, escape_ ? mode : kRawMode);
    ensure(2);
    *w_++ = '"';
  }

  void putNumber(const JsonNode* node) {
    const char16_t* text = node->numberText;
    if (node->type == JsonType::kDouble && !std::isfinite(node->value.number) && !hasDigit(text)) {
      putAscii("null", 4);
    } else if (text != nullptr) {
      putText(text, kRawMode);
    } else {
      std::string ascii;
      try {
        ascii = node->type == JsonType::kDouble ? platform::formatDoubleG13(node->value.number)
                                                : platform::formatInteger(node->value.integer);
      } catch (...) {
        ascii = "null";
      }
      ensure(ascii.size());
      putAscii(ascii.data(), ascii.size());
    }
  }

  static bool hasDigit(const char16_t* text) {
    for (const char16_t c : jsonTextView(text)) {
      if (c >= u'0' && c <= u'9') {
        return true;
      }
    }
    return false;
  }

  // A scalar whole; the caller has made room for kSlack units.
  void putScalar(const JsonNode* node) {
    switch (node->type) {
      case JsonType::kNull:
        putAscii("null", 4);
        break;
      case JsonType::kDouble:
      case JsonType::kInteger:
        putNumber(node);
        break;
      case JsonType::kBool:
        if (node->value.integer != 0) {
          putAscii("true", 4);
        } else {
          putAscii("false", 5);
        }
        break;
      case JsonType::kString:
        putQuoted(node->value.text, kStringMode);
        break;
      default:
        // A node of no known kind writes its number text, if any.
        putText(node->numberText, kRawMode);
        break;
    }
  }

  struct Frame {
    JsonNode* const* children;
    int32_t count;
    int32_t next;  // children started so far
    bool object;
  };

  // Opens a container: its bracket, and the frame that writes its children.
  bool open(const JsonNode* node, HeapStack<Frame>& stack) {
    const bool object = node->type == JsonType::kObject;
    Frame frame{nullptr, 0, 0, object};
    if (object) {
      const JsonKeyTable* table = node->value.table;
      if (table != nullptr) {
        frame.count = table->memberCount;
        frame.children = table->order == nullptr
                             ? nullptr
                             : reinterpret_cast<JsonNode* const*>(table->order->items);
      }
      *w_++ = '{';
      if (pretty_) {
        putAscii("\r\n", 2);
      }
    } else {
      const JsonList* list = node->value.list;
      if (list != nullptr) {
        frame.count = list->count;
        frame.children = reinterpret_cast<JsonNode* const*>(list->items);
      }
      *w_++ = '[';
    }
    return stack.push(frame);
  }

  static bool isContainer(const JsonNode* node) {
    return node->type == JsonType::kArray || node->type == JsonType::kObject;
  }

  void writeTree(const JsonNode* root) {
    if (root == nullptr) {
      return;
    }
    if (!isContainer(root)) {
      putScalar(root);
      return;
    }
    HeapStack<Frame> stack;
    if (!open(root, stack)) {
      throw WriteFailed{};
    }
    while (!stack.empty()) {
      // The depth of the frame's children: the frames open so far.
      const size_t depth = stack.size();
      Frame& frame = stack.top();
      const bool lineBreaks = frame.object && pretty_;
      bool opened = false;
      while (frame.next < frame.count) {
        const JsonNode* child = frame.children[frame.next];
        // The tree is a walk from record to record; ask for the next one
        // while this one is written.
        if (frame.next + kPrefetchAhead < frame.count) {
          const char* ahead =
              reinterpret_cast<const char*>(frame.children[frame.next + kPrefetchAhead]);
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
        ensure(kSlack);
        if (frame.next++ > 0) {
          *w_++ = ',';
          if (lineBreaks) {
            putAscii("\r\n", 2);
          }
        }
        if (frame.object) {
          if (pretty_) {
            putTabs(depth);
            ensure(kSlack);
          }
          putQuoted(child->key, kKeyMode);
          *w_++ = ':';
        }
        if (isContainer(child)) {
          // `frame` lives in the stack, which the push may move.
          if (!open(child, stack)) {
            throw WriteFailed{};
          }
          opened = true;
          break;
        }
        putScalar(child);
      }
      if (opened) {
        continue;
      }
      ensure(kSlack);
      if (lineBreaks) {
        if (frame.count > 0) {
          putAscii("\r\n", 2);
        }
        putTabs(depth - 1);
        ensure(kSlack);
      }
      *w_++ = frame.object ? '}' : ']';
      stack.pop();
    }
  }

  Output& output_;
  const bool pretty_;
  const bool escape_;
  Unit* w_ = nullptr;
  Unit* limit_ = nullptr;  // kSlack units before the buffer's end
};

}  // namespace

bool writeJsonText(const JsonNode* node, JsonTextBuilder& out, bool pretty, bool escape) noexcept {
  if (node == nullptr || !out.ok()) {
    return out.ok();
  }
  UnitOutput output(out);
  TreeWriter<UnitOutput, Utf16Units> writer(output, pretty, escape);
  try {
    writer.write(node);
  } catch (...) {
    return false;
  }
  return out.ok();
}

bool writeJsonBytes(const JsonNode* node, std::string& out, platform::CodePage codePage,
                    bool pretty, bool escape, int32_t initialSize) noexcept {
  try {
    out.reserve(initialSize <= 0 ? 1024 : static_cast<size_t>(initialSize));
    ByteOutput output(out);
    if (codePage == platform::CodePage::kUtf8) {
      TreeWriter<ByteOutput, Utf8Bytes>(output, pretty, escape).write(node);
    } else {
      TreeWriter<ByteOutput, GbkBytes>(output, pretty, escape).write(node);
    }
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

}  // namespace vantor::json
