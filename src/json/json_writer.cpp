#include "json/json_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "json/heap_stack.h"
#include "json/json_node.h"
#include "json/json_text.h"
#include "platform/codec.h"
#include "platform/number_text.h"

namespace vantor::json {

// The buffer is the builder's own and never handed on, so it comes from
// malloc rather than the zero-filled process heap: nothing is cleared only to
// be written over, and growing may extend the block in place.
JsonTextBuilder::JsonTextBuilder(int32_t initialSize) noexcept {
  const size_t units = initialSize <= 0 ? 1024 : static_cast<size_t>(initialSize);
  if (units < SIZE_MAX / sizeof(char16_t)) {
    buffer_ = static_cast<char16_t*>(std::malloc((units + 1) * sizeof(char16_t)));
  }
  if (buffer_ != nullptr) {
    buffer_[0] = 0;
    capacity_ = units + 1;
    ok_ = true;
  }
}

JsonTextBuilder::~JsonTextBuilder() {
  std::free(buffer_);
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
  auto* buffer = static_cast<char16_t*>(std::realloc(buffer_, grown * sizeof(char16_t)));
  if (buffer == nullptr) {
    ok_ = false;
    return false;
  }
  buffer_ = buffer;
  capacity_ = grown;
  return true;
}

bool JsonTextBuilder::append(std::u16string_view text) noexcept {
  if (!reserveMore(text.size())) {
    return false;
  }
  if (!text.empty()) {
    std::memcpy(buffer_ + length_, text.data(), text.size() * sizeof(char16_t));
    length_ += text.size();
  }
  buffer_[length_] = 0;
  return true;
}

bool JsonTextBuilder::appendRepeated(char16_t unit, size_t count) noexcept {
  if (!reserveMore(count)) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    buffer_[length_++] = unit;
  }
  buffer_[length_] = 0;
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

// What the writer does with each unit of a text, in each of its modes: the
// ASCII units by value, every other unit as entry 0x80.
enum UnitClass : unsigned char {
  kPlain = 0,
  kEscaped = 1,
  kEnd = 2,    // the text's terminating zero
  kOther = 3,  // from U+0080 on, for the byte encodings
};

enum TextMode { kStringMode = 0, kKeyMode = 1, kRawMode = 2 };

using ClassTable = std::array<std::array<unsigned char, 129>, 3>;

// Strings escape backslash, quote and control units; keys the slash as well;
// raw texts (no escaping, number texts) only stop at their zero. UTF-16
// output copies units from U+0080 on as plain ones.
constexpr ClassTable makeClassTable(unsigned char other) {
  ClassTable table{};
  for (int mode = 0; mode < 3; ++mode) {
    if (mode != kRawMode) {
      for (int c = 1; c < 0x20; ++c) {
        table[mode][c] = kEscaped;
      }
      table[mode]['\\'] = kEscaped;
      table[mode]['"'] = kEscaped;
    }
    table[mode][0] = kEnd;
    table[mode][0x80] = other;
  }
  table[kKeyMode]['/'] = kEscaped;
  return table;
}

constexpr ClassTable kByteClasses = makeClassTable(kOther);
constexpr ClassTable kUnitClasses = makeClassTable(kPlain);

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
constexpr size_t kSlack = 32;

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
    Unit* w = ensure(output_.start(), kSlack);
    w = writeTree(w, root);
    output_.finish(w);
  }

 private:
  // The write position is passed along and returned, never kept in a
  // member: byte stores may alias members, which the compiler would then
  // read again after every unit.

  // Room for `units` more plus the slack after `w`; returns where `w` now is.
  Unit* ensure(Unit* w, size_t units) {
    if (static_cast<size_t>(end_ - w) < units + kSlack) {
      w = output_.grow(w, units + kSlack);
      end_ = output_.end();
    }
    return w;
  }

  static Unit* putAscii(Unit* w, const char* text, size_t length) {
    if constexpr (sizeof(Unit) == 1) {
      std::memcpy(w, text, length);
    } else {
      for (size_t i = 0; i < length; ++i) {
        w[i] = static_cast<Unit>(text[i]);
      }
    }
    return w + length;
  }

  Unit* putTabs(Unit* w, size_t count) {
    while (count > 0) {
      const size_t run = count < kTabRun ? count : kTabRun;
      w = putAscii(ensure(w, run), kTabs, run);
      count -= run;
    }
    return w;
  }

  static unsigned char classOf(const unsigned char* classes, char16_t unit) {
    return classes[unit < 0x80 ? unit : 0x80];
  }

  // The text up to its zero (null reads as ""), escaped by the mode's table.
  // Plain units go four to a room check; each is read only once the one
  // before it proved not to be the zero.
  Unit* putText(Unit* w, const char16_t* p, TextMode mode) {
    if (p == nullptr) {
      return w;
    }
    constexpr bool kWide = std::is_same_v<Unit, char16_t>;
    const unsigned char* classes = (kWide ? kUnitClasses : kByteClasses)[mode].data();
    for (;;) {
      w = ensure(w, 4);
      char16_t unit = p[0];
      unsigned char cls = classOf(classes, unit);
      if (cls == kPlain) {
        w[0] = static_cast<Unit>(unit);
        unit = p[1];
        cls = classOf(classes, unit);
        if (cls == kPlain) {
          w[1] = static_cast<Unit>(unit);
          unit = p[2];
          cls = classOf(classes, unit);
          if (cls == kPlain) {
            w[2] = static_cast<Unit>(unit);
            unit = p[3];
            cls = classOf(classes, unit);
            if (cls == kPlain) {
              w[3] = static_cast<Unit>(unit);
              w += 4;
              p += 4;
              continue;
            }
            w += 3;
            p += 3;
          } else {
            w += 2;
            p += 2;
          }
        } else {
          w += 1;
          p += 1;
        }
      }
      if (cls == kEnd) {
        return w;
      }
      if (cls == kEscaped) {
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
        w = ensure(w, length * 2);
        w = platform::putUtf16AsGbk(w, std::u16string_view(p, length));
        p = runEnd;
      } else if constexpr (!kWide) {
        w = Encoding::putOther(w, p);
      }
    }
  }

  Unit* putQuoted(Unit* w, const char16_t* text, TextMode mode) {
    *w++ = '"';
    w = ensure(putText(w, text, escape_ ? mode : kRawMode), 2);
    *w++ = '"';
    return w;
  }

  // A number text, as it stands.
  Unit* putNumberText(Unit* w, const char* text) {
    const std::string_view ascii = jsonTextView(text);
    return putAscii(ensure(w, ascii.size()), ascii.data(), ascii.size());
  }

  Unit* putNumber(Unit* w, const JsonNode* node) {
    const char* text = node->numberText;
    if (node->type == JsonType::kDouble && !std::isfinite(node->value.number) && !hasDigit(text)) {
      return putAscii(w, "null", 4);
    }
    if (text != nullptr) {
      return putNumberText(w, text);
    }
    std::string ascii;
    try {
      ascii = node->type == JsonType::kDouble ? platform::formatDoubleG13(node->value.number)
                                              : platform::formatInteger(node->value.integer);
    } catch (...) {
      ascii = "null";
    }
    return putAscii(ensure(w, ascii.size()), ascii.data(), ascii.size());
  }

  static bool hasDigit(const char* text) {
    for (const char c : jsonTextView(text)) {
      if (c >= '0' && c <= '9') {
        return true;
      }
    }
    return false;
  }

  // A scalar whole; the caller has made room for kSlack units.
  Unit* putScalar(Unit* w, const JsonNode* node) {
    switch (node->type) {
      case JsonType::kNull:
        return putAscii(w, "null", 4);
      case JsonType::kDouble:
      case JsonType::kInteger:
        return putNumber(w, node);
      case JsonType::kBool:
        return node->value.integer != 0 ? putAscii(w, "true", 4) : putAscii(w, "false", 5);
      case JsonType::kString:
        return putQuoted(w, node->value.text, kStringMode);
      default:
        // A node of no known kind writes its number text, if any.
        return putNumberText(w, node->numberText);
    }
  }

  struct Frame {
    JsonNode* const* children;
    int32_t count;
    int32_t next;  // children started so far
    bool object;
  };

  // Opens a container: its bracket, and the frame that writes its children.
  Unit* open(Unit* w, const JsonNode* node, HeapStack<Frame>& stack) {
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
      *w++ = '{';
      if (pretty_) {
        w = putAscii(w, "\r\n", 2);
      }
    } else {
      const JsonList* list = node->value.list;
      if (list != nullptr) {
        frame.count = list->count;
        frame.children = reinterpret_cast<JsonNode* const*>(list->items);
      }
      *w++ = '[';
    }
    if (!stack.push(frame)) {
      throw WriteFailed{};
    }
    return w;
  }

  static bool isContainer(const JsonNode* node) {
    return node->type == JsonType::kArray || node->type == JsonType::kObject;
  }

  static void prefetchContainer(const JsonNode* node) {
    if (node->type == JsonType::kObject) {
      __builtin_prefetch(node->value.table);
    } else if (node->type == JsonType::kArray) {
      __builtin_prefetch(node->value.list);
    }
  }

  Unit* writeTree(Unit* w, const JsonNode* root) {
    if (root == nullptr) {
      return w;
    }
    if (!isContainer(root)) {
      return putScalar(w, root);
    }
    HeapStack<Frame> stack;
    w = open(w, root, stack);
    while (!stack.empty()) {
      // The depth of the frame's children: the frames open so far.
      const size_t depth = stack.size();
      // The frame in locals while its children are written (see above).
      Frame& top = stack.top();
      JsonNode* const* const children = top.children;
      const int32_t count = top.count;
      const bool object = top.object;
      int32_t next = top.next;
      const bool lineBreaks = object && pretty_;
      bool opened = false;
      while (next < count) {
        const JsonNode* child = children[next];
        // The tree is a walk from record to record; ask for the records a
        // few children ahead, and half as far ahead (where the record is in)
        // for a container's table or list, the next link of the walk.
        if (next + kPrefetchAhead < count) {
          const char* ahead = reinterpret_cast<const char*>(children[next + kPrefetchAhead]);
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
        if (next + kPrefetchAhead / 2 < count) {
          prefetchContainer(children[next + kPrefetchAhead / 2]);
        }
        w = ensure(w, kSlack);
        if (next++ > 0) {
          *w++ = ',';
          if (lineBreaks) {
            w = putAscii(w, "\r\n", 2);
          }
        }
        if (object) {
          if (pretty_) {
            w = ensure(putTabs(w, depth), kSlack);
          }
          w = putQuoted(w, child->key, kKeyMode);
          *w++ = ':';
        }
        if (isContainer(child)) {
          // The push may move the stack, and `top` with it.
          top.next = next;
          w = open(w, child, stack);
          opened = true;
          break;
        }
        w = putScalar(w, child);
      }
      if (opened) {
        continue;
      }
      w = ensure(w, kSlack);
      if (lineBreaks) {
        if (count > 0) {
          w = putAscii(w, "\r\n", 2);
        }
        w = ensure(putTabs(w, depth - 1), kSlack);
      }
      *w++ = object ? '}' : ']';
      stack.pop();
    }
    return w;
  }

  Output& output_;
  const bool pretty_;
  const bool escape_;
  Unit* end_ = output_.end();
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
