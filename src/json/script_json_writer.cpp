#include "json/script_json_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/script_json_number.h"
#include "platform/codec.h"

namespace vantor::json {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The two outputs the writer fills: UTF-16 as held, or GBK as handed out.
// Everything the writer adds itself is ASCII; the units of strings go in as
// runs, each of which keeps its surrogate pairs whole, so a GBK text written
// run by run is the same as the UTF-16 text converted at once.
void appendChar(std::u16string& out, char c) {
  out += static_cast<char16_t>(c);
}
void appendChar(std::string& out, char c) {
  out += c;
}
void appendAscii(std::u16string& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}
void appendAscii(std::string& out, std::string_view ascii) {
  out += ascii;
}
void appendRun(std::u16string& out, std::u16string_view run) {
  out += run;
}
void appendRun(std::string& out, std::u16string_view run) {
  platform::appendUtf16AsCodePage(out, run, platform::CodePage::kGbk);
}
void appendNumber(std::u16string& out, double value) {
  appendScriptNumber(value, out);
}
void appendNumber(std::string& out, double value) {
  out += formatScriptNumber(value);
}

template <typename Out>
void appendUnicodeEscape(char16_t unit, Out& out) {
  const char escape[] = {'\\',
                         'u',
                         kHexDigits[(unit >> 12) & 0xF],
                         kHexDigits[(unit >> 8) & 0xF],
                         kHexDigits[(unit >> 4) & 0xF],
                         kHexDigits[unit & 0xF]};
  appendAscii(out, std::string_view(escape, sizeof(escape)));
}

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool needsEscape(char16_t unit) {
  return unit < 0x20 || unit == u'"' || unit == u'\\' || (unit >= 0xD800 && unit <= 0xDFFF);
}

// Appends the escape of `unit`, one that needsEscape and that is not part of
// a surrogate pair.
template <typename Out>
void appendEscape(char16_t unit, Out& out) {
  switch (unit) {
    case u'"':
      appendAscii(out, "\\\"");
      break;
    case u'\\':
      appendAscii(out, "\\\\");
      break;
    case u'\b':
      appendAscii(out, "\\b");
      break;
    case u'\f':
      appendAscii(out, "\\f");
      break;
    case u'\n':
      appendAscii(out, "\\n");
      break;
    case u'\r':
      appendAscii(out, "\\r");
      break;
    case u'\t':
      appendAscii(out, "\\t");
      break;
    default:
      appendUnicodeEscape(unit, out);
      break;  // other controls, lone surrogates
  }
}

void appendQuoted(std::u16string_view text, std::u16string& out) {
  appendChar(out, '"');
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (!needsEscape(unit)) {
      continue;
    }
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      ++i;  // a whole pair is written as it is
      continue;
    }
    appendRun(out, text.substr(runStart, i - runStart));
    runStart = i + 1;
    appendEscape(unit, out);
  }
  appendRun(out, text.substr(runStart));
  appendChar(out, '"');
}

// Returns where the ASCII units from `position` on that need no escape end,
// looking at four units at a time.
size_t skipPlainAscii(std::u16string_view text, size_t position) {
  constexpr uint64_t kOnes = 0x0001000100010001ull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  const auto hasZeroUnit = [](uint64_t word) { return ((word - kOnes) & ~word & kHigh) != 0; };
  while (position + 4 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + position, sizeof(word));
    // With every unit below 0x80, the subtraction borrows into a unit's top
    // bit exactly when that unit is below 0x20.
    if ((word & (kOnes * 0xFF80)) != 0 || ((word - kOnes * 0x20) & ~word & kHigh) != 0 ||
        hasZeroUnit(word ^ (kOnes * u'"')) || hasZeroUnit(word ^ (kOnes * u'\\'))) {
      break;
    }
    position += 4;
  }
  return position;
}

// appendQuoted for GBK. The units between escapes go in as runs: an ASCII
// run directly, any other through the code page; a run never splits a
// surrogate pair.
void appendQuoted(std::u16string_view text, std::string& out) {
  out += '"';
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    size_t end = skipPlainAscii(text, i);
    bool ascii = true;
    while (end < size) {
      const char16_t unit = text[end];
      if (unit < 0x80) {
        if (unit < 0x20 || unit == u'"' || unit == u'\\') {
          break;
        }
      } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        if (!isHighSurrogate(unit) || end + 1 >= size || !isLowSurrogate(text[end + 1])) {
          break;  // a lone half is escaped
        }
        ascii = false;
        ++end;
      } else {
        ascii = false;
      }
      ++end;
    }
    if (end == i) {
      appendEscape(text[i], out);
      ++i;
      continue;
    }
    if (ascii) {
      const size_t start = out.size();
      out.resize(start + (end - i));
      char* write = out.data() + start;
      for (size_t k = i; k < end; ++k) {
        *write++ = static_cast<char>(text[k]);
      }
    } else {
      appendRun(out, text.substr(i, end - i));
    }
    i = end;
  }
  out += '"';
}

template <typename Out>
bool writeJson(const ScriptValue& value, Out& out) {
  using Kind = ScriptValue::Kind;
  switch (value.kind()) {
    case Kind::kUndefined:
      return false;
    case Kind::kNull:
      appendAscii(out, "null");
      return true;
    case Kind::kBoolean:
      appendAscii(out, value.boolean() ? "true" : "false");
      return true;
    case Kind::kNumber:
      if (std::isfinite(value.number())) {
        appendNumber(out, value.number());
      } else {
        appendAscii(out, "null");
      }
      return true;
    case Kind::kString:
      appendQuoted(value.string(), out);
      return true;
    case Kind::kArray: {
      appendChar(out, '[');
      bool first = true;
      for (const ScriptValue& element : value.array()) {
        if (!first) {
          appendChar(out, ',');
        }
        first = false;
        if (!writeJson(element, out)) {
          appendAscii(out, "null");
        }
      }
      appendChar(out, ']');
      return true;
    }
    case Kind::kObject: {
      appendChar(out, '{');
      bool first = true;
      for (const ScriptMember& member : value.object().members()) {
        if (member.value.is(Kind::kUndefined)) {
          continue;
        }
        if (!first) {
          appendChar(out, ',');
        }
        first = false;
        appendQuoted(member.name, out);
        appendChar(out, ':');
        writeJson(member.value, out);
      }
      appendChar(out, '}');
      return true;
    }
  }
  return false;
}

}  // namespace

bool writeScriptJson(const ScriptValue& value, std::u16string& out) {
  return writeJson(value, out);
}

bool writeScriptJsonGbk(const ScriptValue& value, std::string& out) {
  return writeJson(value, out);
}

void appendScriptText(const ScriptValue& value, std::u16string& out) {
  using Kind = ScriptValue::Kind;
  switch (value.kind()) {
    case Kind::kUndefined:
    case Kind::kNull:
      return;
    case Kind::kBoolean:
      out += value.boolean() ? u"true" : u"false";
      return;
    case Kind::kNumber:
      appendScriptNumber(value.number(), out);
      return;
    case Kind::kString:
      out += value.string();
      return;
    case Kind::kArray: {
      bool first = true;
      for (const ScriptValue& element : value.array()) {
        if (!first) {
          out += u',';
        }
        first = false;
        appendScriptText(element, out);
      }
      return;
    }
    case Kind::kObject:
      out += u"[object Object]";
      return;
  }
}

}  // namespace vantor::json
