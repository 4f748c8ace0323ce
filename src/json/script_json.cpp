#include "json/script_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "json/script_json_library.h"
#include "json/script_json_number.h"
#include "json/script_json_parser.h"
#include "json/script_json_path.h"
#include "json/script_json_text.h"
#include "json/script_json_value.h"
#include "json/script_json_writer.h"
#include "platform/number_text.h"

namespace vantor::json {
namespace {

constexpr std::string_view kRootName = "da";
constexpr size_t kJsonTextReserve = 512;

bool namesValue(const ScriptValue& root, const ScriptPath& path) {
  ScriptRead read;
  return readScriptPath(root, path, read) && !read.value().isNullish();
}

// Returns `path` with the root variable put in front, as qualification does
// when the path does not already name a value through the root.
template <typename Text>
Text prefixRoot(const Text& path) {
  using Char = typename Text::value_type;
  Text prefixed{Char('d'), Char('a')};
  if (!path.empty() && path[0] != Char('[')) {
    prefixed += Char('.');
  }
  return prefixed + path;
}

// The member name of a plain path: one identifier name other than the root
// variable's own, such as "Group" or "卡片外显". Qualification makes any such
// path "da." + path, whatever the value holds, so it names that member of the
// root. Most paths are plain; short ASCII ones are held without allocating.
class PlainPath {
 public:
  static bool isAsciiNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  }

  // Returns whether `gbkPath` is plain.
  bool read(std::string_view gbkPath) {
    if (gbkPath.empty() || gbkPath == kRootName) {
      return false;
    }
    const bool ascii = std::all_of(gbkPath.begin(), gbkPath.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && gbkPath.size() <= ascii_.size()) {
      // The ASCII identifier characters, as isIdentifierStart/Part have them.
      if (!isAsciiNameStart(gbkPath[0]) ||
          !std::all_of(gbkPath.begin() + 1, gbkPath.end(),
                       [](char c) { return isAsciiNameStart(c) || (c >= '0' && c <= '9'); })) {
        return false;
      }
      std::copy(gbkPath.begin(), gbkPath.end(), ascii_.begin());
      name_ = std::u16string_view(ascii_.data(), gbkPath.size());
      return true;
    }
    wide_ = scriptTextFromGbk(gbkPath);
    name_ = wide_;
    return isScriptIdentifierName(name_);
  }

  std::u16string_view name() const { return name_; }

  ScriptPath path() const {
    ScriptPath path;
    path.head = kScriptRootName;
    path.keys.emplace_back(name_);
    return path;
  }

 private:
  std::array<char16_t, 32> ascii_;
  std::u16string wide_;
  std::u16string_view name_;
};

// Qualifies and parses `gbkPath`. Returns nothing when the qualified text is
// no member path (every use of it is an evaluation failure). `found`, when
// given, is whether the qualified path names a value that is neither null
// nor undefined.
std::optional<ScriptPath> qualify(const ScriptValue& root, std::string_view gbkPath,
                                  bool* found = nullptr) {
  if (PlainPath plain; plain.read(gbkPath)) {
    ScriptPath path = plain.path();
    if (found != nullptr) {
      *found = namesValue(root, path);
    }
    return path;
  }
  std::u16string text = scriptTextFromGbk(gbkPath);
  ScriptPath path;
  if (gbkPath.starts_with(kRootName) && parseScriptPath(text, path) && namesValue(root, path)) {
    if (found != nullptr) {
      *found = true;
    }
    return path;
  }
  if (!parseScriptPath(prefixRoot(text), path)) {
    if (found != nullptr) {
      *found = false;
    }
    return std::nullopt;
  }
  if (found != nullptr) {
    *found = namesValue(root, path);
  }
  return path;
}

// Qualifies `gbkPath` and reads it. Returns false on an evaluation failure.
bool readQualified(const ScriptValue& root, std::string_view gbkPath, ScriptRead& read) {
  if (PlainPath plain; plain.read(gbkPath)) {
    return readScriptMember(root, plain.name(), read);
  }
  const std::optional<ScriptPath> qualified = qualify(root, gbkPath);
  return qualified && readScriptPath(root, *qualified, read);
}

// The key that "[" + index + "]" names.
std::u16string indexKey(int32_t index) {
  std::u16string key;
  appendScriptNumber(index, key);
  return key;
}

std::string textOf(const ScriptValue& value, bool asJson) {
  if (asJson) {
    std::string text;
    // Most values written whole are requests of a few hundred bytes.
    text.reserve(kJsonTextReserve);
    if (!writeScriptJsonGbk(value, text)) {
      return std::string();  // JSON.stringify gives no text to carry
    }
    return text;
  }
  if (value.is(ScriptValue::Kind::kString)) {
    return scriptTextToGbk(value.string());
  }
  if (value.is(ScriptValue::Kind::kNumber)) {
    return formatScriptNumber(value.number());
  }
  std::u16string text;
  appendScriptText(value, text);
  return scriptTextToGbk(text);
}

std::optional<ScriptValue> parseValue(std::string_view gbkJson) {
  ScriptValue value;
  if (!parseScriptJson(scriptTextFromGbk(gbkJson), value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<ScriptValue> valueArgument(std::string_view value, bool asJson) {
  if (asJson) {
    return parseValue(value);
  }
  return ScriptValue(scriptTextFromGbk(value));
}

std::vector<std::string> toGbkTexts(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::u16string& text : texts) {
    out.push_back(scriptTextToGbk(text));
  }
  return out;
}

void fillErrorInfo(std::u16string_view text, const ScriptParseFailure& failure,
                   ScriptErrorInfo& error) {
  const size_t position = std::min(failure.position, text.size());
  const size_t lineStart = text.rfind(u'\n', position == 0 ? 0 : position - 1);
  const size_t begin = lineStart == std::u16string_view::npos || position == 0 ? 0 : lineStart + 1;
  size_t end = text.find(u'\n', begin);
  if (end == std::u16string_view::npos) {
    end = text.size();
  }
  error.number = kSyntaxErrorNumber;
  error.source = "JSON.parse";
  error.description = failure.message + " at position " + platform::formatUnsigned(position);
  error.text = scriptTextToGbk(text.substr(begin, end - begin));
  error.line = static_cast<int32_t>(
      1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(begin), u'\n'));
  error.column = static_cast<int32_t>(position - begin + 1);
}

// True when `value`, stored `levels` containers deep, keeps the whole value
// within kScriptMaxDepth. Every write checks it, so that no value however it
// is built nests deeper than a parse allows: its destruction, copies and
// writing recurse once per level.
bool fitsDepth(size_t levels, const ScriptValue& value) {
  return levels <= static_cast<size_t>(kScriptMaxDepth) &&
         scriptNestingDepth(value) <= static_cast<size_t>(kScriptMaxDepth) - levels;
}

// qualify for "[" + index + "]" after the qualified path.
std::optional<ScriptPath> qualifyElement(const ScriptValue& root, std::string_view gbkPath,
                                         int32_t index) {
  std::optional<ScriptPath> qualified = qualify(root, gbkPath);
  if (qualified) {
    qualified->keys.push_back(indexKey(index));
  }
  return qualified;
}

// Returns a new object holding what JSON.stringify and JSON.parse make of the
// value at `path`; nothing there, or no path, gives a null root.
ScriptJson copyAt(const ScriptValue& root, const std::optional<ScriptPath>& path) {
  ScriptJson copy;
  ScriptRead read;
  const bool readable = path && readScriptPath(root, *path, read);
  copy.parse(readable ? textOf(read.value(), true) : std::string());
  return copy;
}

}  // namespace

ScriptJson::ScriptJson() {
  init();
}

ScriptJson::~ScriptJson() = default;

void ScriptJson::init() {
  root_ = std::make_shared<ScriptValue>(ScriptObject());
}

bool ScriptJson::parse(std::string_view text, bool /*asSource*/, ScriptErrorInfo* error) {
  // A value no copy shares is reused: nobody can tell it from a new one.
  if (root_.use_count() == 1) {
    *root_ = ScriptValue(ScriptValue::Null{});
  } else {
    root_ = std::make_shared<ScriptValue>(ScriptValue::Null{});
  }
  const std::u16string wide = scriptTextFromGbk(text);
  ScriptParseFailure failure;
  const bool parsed = parseScriptJson(wide, *root_, &failure);
  if (error != nullptr) {
    *error = ScriptErrorInfo();
    if (!parsed) {
      fillErrorInfo(wide, failure, *error);
    }
  }
  return !root_->isNullish();
}

bool ScriptJson::clear() {
  *root_ = ScriptValue(ScriptObject());
  return true;
}

std::string ScriptJson::toJson() const {
  return textOf(*root_, true);
}

bool ScriptJson::setValue(std::string_view path, std::string_view value, bool asJson) {
  bool found = false;
  const std::optional<ScriptPath> qualified = qualify(*root_, path, &found);
  if (!qualified) {
    return false;
  }
  const ScriptPlace place = findScriptPlace(*root_, *qualified);
  ScriptValue* target = found ? storedScriptValue(*root_, place) : nullptr;
  // Every container a path names lies above the place; a merge puts the
  // source's members where the source itself would go.
  const size_t levels = qualified->keys.size();
  if (asJson && target != nullptr && target->is(ScriptValue::Kind::kObject)) {
    const std::optional<ScriptValue> source = parseValue(value.empty() ? "{}" : value);
    return source && fitsDepth(levels, *source) && mergeScriptValue(*target, *source);
  }
  std::optional<ScriptValue> argument = valueArgument(value, asJson);
  return argument && fitsDepth(levels, *argument) &&
         assignScriptPlace(*root_, place, std::move(*argument));
}

bool ScriptJson::setExpression(std::string_view path, std::string_view expression) {
  const std::optional<ScriptPath> qualified = qualify(*root_, path);
  std::optional<ScriptValue> value = parseValue(expression);
  return qualified && value && fitsDepth(qualified->keys.size(), *value) &&
         assignScriptPlace(*root_, findScriptPlace(*root_, *qualified), std::move(*value));
}

bool ScriptJson::qualifyPath(std::string& path) const {
  ScriptPath parsed;
  if (path.starts_with(kRootName) && parseScriptPath(scriptTextFromGbk(path), parsed) &&
      namesValue(*root_, parsed)) {
    return true;
  }
  path = prefixRoot(path);
  return parseScriptPath(scriptTextFromGbk(path), parsed) && namesValue(*root_, parsed);
}

bool ScriptJson::exists(std::string_view path) const {
  bool found = false;
  qualify(*root_, path, &found);
  return found;
}

ScriptJsonType ScriptJson::getType(std::string_view path) const {
  ScriptRead read;
  if (!readQualified(*root_, path, read)) {
    return ScriptJsonType::kOther;
  }
  switch (read.value().kind()) {
    case ScriptValue::Kind::kUndefined:
    case ScriptValue::Kind::kNull:
      return ScriptJsonType::kNull;
    case ScriptValue::Kind::kBoolean:
      return ScriptJsonType::kBoolean;
    case ScriptValue::Kind::kNumber:
      return ScriptJsonType::kNumber;
    case ScriptValue::Kind::kString:
      return ScriptJsonType::kString;
    case ScriptValue::Kind::kArray:
      return ScriptJsonType::kArray;
    case ScriptValue::Kind::kObject:
      return ScriptJsonType::kObject;
  }
  return ScriptJsonType::kOther;
}

std::string ScriptJson::getText(std::string_view path, bool asJson) const {
  ScriptRead read;
  if (!readQualified(*root_, path, read)) {
    return std::string();
  }
  return textOf(read.value(), asJson);
}

int32_t ScriptJson::getKeys(std::vector<std::string>& keys, std::string_view path) const {
  ScriptRead read;
  std::vector<std::u16string> names;
  if (readQualified(*root_, path, read)) {
    collectMemberNames(read.value(), names);
  }
  keys = toGbkTexts(names);
  return static_cast<int32_t>(keys.size());
}

int32_t ScriptJson::getCount(std::string_view path) const {
  ScriptRead read;
  if (!readQualified(*root_, path, read)) {
    return 0;
  }
  return countElements(read.value());
}

ScriptJson ScriptJson::getObject(std::string_view path) const {
  return copyAt(*root_, qualify(*root_, path));
}

bool ScriptJson::append(std::string_view value, std::string_view path, bool asJson, bool atFront) {
  const std::optional<ScriptPath> qualified = qualify(*root_, path);
  std::optional<ScriptValue> element = valueArgument(value, asJson);
  // The element goes inside the array at the path.
  if (!qualified || !element || !fitsDepth(qualified->keys.size() + 1, *element)) {
    return false;
  }
  const ScriptPlace place = findScriptPlace(*root_, *qualified);
  ScriptValue* target = storedScriptValue(*root_, place);
  if (target == nullptr || !target->is(ScriptValue::Kind::kArray)) {
    if (!assignScriptPlace(*root_, place, ScriptValue(ScriptValue::Array()))) {
      return false;
    }
    target = storedScriptValue(*root_, place);
  }
  ScriptValue::Array& elements = target->array();
  elements.insert(atFront ? elements.begin() : elements.end(), std::move(*element));
  return true;
}

ScriptJson ScriptJson::getElementObject(int32_t index, std::string_view path) const {
  return copyAt(*root_, qualifyElement(*root_, path, index));
}

std::string ScriptJson::getElementText(int32_t index, std::string_view path, bool asJson) const {
  const std::optional<ScriptPath> qualified = qualifyElement(*root_, path, index);
  ScriptRead read;
  if (!qualified || !readScriptPath(*root_, *qualified, read)) {
    return std::string();
  }
  return textOf(read.value(), asJson);
}

bool ScriptJson::setElement(int32_t index, std::string_view path, std::string_view value,
                            bool asJson) {
  const std::optional<ScriptPath> qualified = qualifyElement(*root_, path, index);
  std::optional<ScriptValue> element = valueArgument(value, asJson);
  return qualified && element && fitsDepth(qualified->keys.size(), *element) &&
         assignScriptPlace(*root_, findScriptPlace(*root_, *qualified), std::move(*element));
}

bool ScriptJson::removeElement(int32_t index, std::string_view path) {
  const std::optional<ScriptPath> qualified = qualify(*root_, path);
  if (!qualified) {
    return false;
  }
  ScriptValue* target = storedScriptValue(*root_, findScriptPlace(*root_, *qualified));
  if (target == nullptr || !target->is(ScriptValue::Kind::kArray)) {
    return false;  // only arrays have splice
  }
  ScriptValue::Array& elements = target->array();
  const int64_t size = static_cast<int64_t>(elements.size());
  const int64_t start =
      index < 0 ? std::max<int64_t>(size + index, 0) : std::min<int64_t>(index, size);
  if (start < size) {
    elements.erase(elements.begin() + start);
  }
  return true;
}

bool ScriptJson::remove(std::string_view path) {
  const std::optional<ScriptPath> qualified = qualify(*root_, path);
  return qualified && deleteScriptPlace(findScriptPlace(*root_, *qualified));
}

bool ScriptJson::setNumber(std::string_view path, double value) {
  // The number goes in as the 13-digit text would: "nan" and "inf" are no
  // numbers, so nothing is written for them.
  const std::u16string text = scriptTextFromGbk(platform::formatDoubleG13(value));
  const std::optional<ScriptPath> qualified = qualify(*root_, path);
  if (!qualified || text.empty() || scanJsonNumber(text) != text.size()) {
    return false;
  }
  return assignScriptPlace(*root_, findScriptPlace(*root_, *qualified),
                           ScriptValue(readDecimalNumber(text)));
}

double ScriptJson::getNumber(std::string_view path) const {
  ScriptRead read;
  if (!readQualified(*root_, path, read)) {
    return 0;
  }
  const ScriptValue& value = read.value();
  double number = 0;
  if (value.is(ScriptValue::Kind::kNumber)) {
    number = value.number();
  } else if (value.is(ScriptValue::Kind::kString)) {
    number = stringToScriptNumber(value.string());
  } else if (value.is(ScriptValue::Kind::kBoolean)) {
    number = value.boolean() ? 1 : 0;
  }
  return std::isnan(number) ? 0 : number;
}

std::string ScriptJson::getJson(std::string_view path) const {
  return getText(path, true);
}

void* ScriptJson::getEngine() const {
  return nullptr;
}

int32_t ScriptJson::getLeafValues(std::vector<std::string>& values, std::string_view path,
                                  bool recursive) const {
  ScriptRead read;
  std::vector<std::u16string> texts;
  if (readQualified(*root_, path, read)) {
    collectLeafValues(read.value(), recursive, texts);
  }
  values = toGbkTexts(texts);
  return static_cast<int32_t>(values.size());
}

}  // namespace vantor::json
