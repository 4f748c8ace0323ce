// The JSON writer: a node and its subtree as JSON text in UTF-16.
//
// Compact by default, with no space anywhere; the indented form puts each
// object member on a line of its own (CR LF, one TAB per level; an array
// counts as a level but stays on one line). Members are written in member
// order; numbers with the exact text they were parsed or set with (a number
// without a text is written from its value; a double that is NaN or infinite
// and has no digits in its text is written null). Strings and keys are
// escaped (backslash, quote, \b \t \n \f \r, other units below U+0020 as
// \u00XX, and in keys also the slash) unless escaping is switched off.
//
// The writer walks the tree with an explicit stack, so any depth is written.
// It writes UTF-16 units, UTF-8 or GBK bytes straight into its buffer, a run
// of plain ASCII unit by unit from a class table, with no UTF-16 text between
// the tree and the bytes.
// A write never gives part of a text: when the buffer cannot grow, the whole
// write fails. Never throws. The tree must not change during a write.
#ifndef VANTOR_JSON_JSON_WRITER_H_
#define VANTOR_JSON_JSON_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/json_types.h"
#include "platform/codec.h"

namespace vantor::json {

// A growable, zero-terminated UTF-16 buffer for one write.
class JsonTextBuilder {
 public:
  // `initialSize` in units; 0 or less means 1024.
  explicit JsonTextBuilder(int32_t initialSize = 1024) noexcept;
  JsonTextBuilder(const JsonTextBuilder&) = delete;
  JsonTextBuilder& operator=(const JsonTextBuilder&) = delete;
  ~JsonTextBuilder();

  // False once the buffer could not be made or could not grow; the text is
  // then not to be used.
  bool ok() const { return ok_; }
  bool append(std::u16string_view text) noexcept;
  bool append(char16_t unit) noexcept { return append(std::u16string_view(&unit, 1)); }
  // Appends `count` times `unit`.
  bool appendRepeated(char16_t unit, size_t count) noexcept;
  std::u16string_view text() const { return std::u16string_view(buffer_, length_); }

 private:
  friend struct JsonTextBuilderAccess;  // the writer's direct unit output

  bool reserveMore(size_t units) noexcept;

  char16_t* buffer_ = nullptr;
  size_t capacity_ = 0;  // units, the terminating zero included
  size_t length_ = 0;
  bool ok_ = false;
};

// Appends the JSON text of `node` (nothing for null) to `builder`. Returns
// builder.ok().
bool writeJsonText(const JsonNode* node, JsonTextBuilder& builder, bool pretty,
                   bool escape) noexcept;

// Appends the same text written in `codePage` to `out` (the bytes that
// converting the UTF-16 text would give, without that text), reserving
// `initialSize` bytes first (0 or less: 1024). False, with `out` emptied,
// when memory runs out.
bool writeJsonBytes(const JsonNode* node, std::string& out, platform::CodePage codePage,
                    bool pretty, bool escape, int32_t initialSize) noexcept;

}  // namespace vantor::json

#endif  // VANTOR_JSON_JSON_WRITER_H_
