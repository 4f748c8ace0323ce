#include "json/script_json_writer.h"

#include <cmath>

#include "json/script_json_number.h"

namespace vantor::json {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

void appendUnicodeEscape(char16_t unit, std::u16string& out) {
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHexDigits[(unit >> shift) & 0xF];
  }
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

void appendQuoted(const std::u16string& text, std::u16string& out) {
  out += u'"';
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
    out.append(text, runStart, i - runStart);
    runStart = i + 1;
    switch (unit) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'\b':
        out += u"\\b";
        break;
      case u'\f':
        out += u"\\f";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        appendUnicodeEscape(unit, out);
        break;  // other controls, lone surrogates
    }
  }
  out.append(text, runStart, std::u16string::npos);
  out += u'"';
}

}  // namespace

bool writeScriptJson(const ScriptValue& value, std::u16string& out) {
  using Kind = ScriptValue::Kind;
  switch (value.kind()) {
    case Kind::kUndefined:
      return false;
    case Kind::kNull:
      out += u"null";
      return true;
    case Kind::kBoolean:
      out += value.boolean() ? u"true" : u"false";
      return true;
    case Kind::kNumber:
      if (std::isfinite(value.number())) {
        appendScriptNumber(value.number(), out);
      } else {
        out += u"null";
      }
      return true;
    case Kind::kString:
      appendQuoted(value.string(), out);
      return true;
    case Kind::kArray: {
      out += u'[';
      bool first = true;
      for (const ScriptValue& element : value.array()) {
        if (!first) {
          out += u',';
        }
        first = false;
        if (!writeScriptJson(element, out)) {
          out += u"null";
        }
      }
      out += u']';
      return true;
    }
    case Kind::kObject: {
      out += u'{';
      bool first = true;
      for (const ScriptMember& member : value.object().members()) {
        if (member.value.is(Kind::kUndefined)) {
          continue;
        }
        if (!first) {
          out += u',';
        }
        first = false;
        appendQuoted(member.name, out);
        out += u':';
        writeScriptJson(member.value, out);
      }
      out += u'}';
      return true;
    }
  }
  return false;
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
