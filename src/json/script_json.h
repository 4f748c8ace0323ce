// ScriptJson: one JSON value read and written by JavaScript member paths.
//
// The value lives under the root variable "da" and every operation names a
// place in it with a JavaScript member expression, as in `da.data['list'][0]`:
// an identifier head, then `.name` (any JavaScript identifier name, CJK names
// included), `[n]`, `['text']` or `["text"]`. Paths are qualified first (see
// qualifyPath), so callers write "Group", "[0]" or "data['rsp_body']" and the
// root is put in front. Reads and writes follow JavaScript's semantics on data
// values: `[0]` on an object names its member "0", a missing member reads as
// nothing, a member of nothing is an evaluation failure, texts of values are
// what JavaScript's toString writes (numbers as Number.prototype.toString, so
// 1.50 reads "1.5"). An evaluation failure gives the operation's empty result:
// "", 0, false, or -1 from getType.
//
// Nothing is ever run as script: `parse` is a strict JSON.parse (objects keep
// member insertion order, numbers are doubles), and values given "as JSON" are
// parsed as JSON. All texts in and out are GBK; strings are held as UTF-16, so
// a character GBK cannot hold reads back as '?'.
//
// No value nests more than 1000 arrays and objects deep (kScriptMaxDepth):
// parse refuses a deeper text, and every write refuses a value that would
// take the whole value past it, however the value was built.
//
// Copies share one value, as two references to one engine would: a write
// through either is seen by both, until `parse` or `init` gives one of them a
// value of its own. Not thread-safe: an object and its copies are used on one
// thread.
#ifndef VANTOR_JSON_SCRIPT_JSON_H_
#define VANTOR_JSON_SCRIPT_JSON_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::json {

class ScriptValue;

// The codes of ScriptJson::getType.
enum class ScriptJsonType : int32_t {
  kOther = -1,  // an evaluation failure, such as a member of nothing
  kNull = 0,    // null, or nothing there
  kBoolean = 1,
  kNumber = 2,
  kObject = 4,
  kArray = 5,
  kString = 6,
};

// What went wrong in the last parse, filled by ScriptJson::parse on request.
// After a successful parse every field is zero or empty.
struct ScriptErrorInfo {
  int32_t number = 0;       // kSyntaxErrorNumber on a refused text
  std::string source;       // "JSON.parse"
  std::string description;  // what was wrong, with the position
  std::string helpFile;     // always empty
  int32_t helpContext = 0;  // always 0
  std::string text;         // the line of the text where parsing stopped
  int32_t line = 0;         // 1-based line of that place
  int32_t column = 0;       // 1-based column (UTF-16 units) of that place
};

// The error number a refused text reports: the script engines' "syntax error".
inline constexpr int32_t kSyntaxErrorNumber = -2146827286;

class ScriptJson {
 public:
  // Makes a ready object: the root is an empty object.
  ScriptJson();
  // A copy shares this object's value (see above); so does a moved-to one,
  // and the moved-from object keeps it too.
  ScriptJson(const ScriptJson& other) = default;
  ScriptJson& operator=(const ScriptJson& other) = default;
  ~ScriptJson();

  // Gives this object a value of its own: an empty object.
  void init();

  // Replaces the value by the JSON `text` (GBK). Returns whether the root is
  // neither null nor undefined afterwards: false for a refused text (the root
  // is then null) and for the text "null". `asSource` changes nothing: the
  // text is JSON either way, never script. `error`, when given, is filled.
  bool parse(std::string_view text, bool asSource = false, ScriptErrorInfo* error = nullptr);

  // Makes the root an empty object. Returns true.
  bool clear();

  // Returns the whole value as compact JSON (JSON.stringify).
  std::string toJson() const;

  // Writes `value` at `path`: as a string, or with `asJson` as the JSON value
  // it holds; when `path` holds an object, a JSON value (an empty one counts
  // as {}) is merged into it instead (members of the value replace strings,
  // numbers, booleans and missing members, and merge into objects and arrays;
  // into an array the value's elements are appended). Returns whether the
  // write happened: false on an evaluation failure, a text that is not JSON,
  // or a place inside a string, number or boolean.
  bool setValue(std::string_view path, std::string_view value, bool asJson = false);

  // Writes the JSON value `expression` at `path`; the text is parsed as JSON,
  // never run. Returns whether the write happened.
  bool setExpression(std::string_view path, std::string_view expression);

  // Qualifies `path` in place: a path that starts with "da" and names a value
  // that is neither null nor undefined is kept; otherwise "da" is put in front
  // ("" -> "da", "[0]" -> "da[0]", "Group" -> "da.Group", and "data" ->
  // "da.data" when no value is named by it). Returns whether the (new) path
  // names a value that is neither null nor undefined. Every other operation
  // qualifies a copy of its path.
  bool qualifyPath(std::string& path) const;

  // Returns whether `path` names a value that is neither null nor undefined.
  bool exists(std::string_view path) const;

  // Returns the kind of value at `path`.
  ScriptJsonType getType(std::string_view path) const;

  // Returns the value at `path` as text (toString: a string itself, a number
  // as JavaScript writes it, "true"/"false", an array's elements joined by
  // ",", "[object Object]"), or with `asJson` as compact JSON. Null and
  // nothing give "".
  std::string getText(std::string_view path, bool asJson = false) const;

  // Replaces `keys` by the member names of the object at `path`, in member
  // order, and returns their number. Anything but an object gives none.
  int32_t getKeys(std::vector<std::string>& keys, std::string_view path) const;

  // Returns the length of the array at `path`; 0 for anything else.
  int32_t getCount(std::string_view path) const;

  // Returns a new, independent object holding a copy of the value at `path`
  // (as JSON.stringify and JSON.parse would make it); nothing there gives an
  // object whose root is null.
  ScriptJson getObject(std::string_view path) const;

  // Appends `value` (a string, or with `asJson` a JSON value) to the array at
  // `path`, or puts it first with `atFront`. A place that holds no array is
  // made a new array first. Returns whether the write happened.
  bool append(std::string_view value, std::string_view path, bool asJson = false,
              bool atFront = false);

  // getObject of element (or member) `index` of the value at `path`.
  ScriptJson getElementObject(int32_t index, std::string_view path) const;

  // getText of element (or member) `index` of the value at `path`.
  std::string getElementText(int32_t index, std::string_view path, bool asJson = false) const;

  // Writes `value` (as setValue without merging) at element (or member)
  // `index` of the value at `path`. Returns whether the write happened.
  bool setElement(int32_t index, std::string_view path, std::string_view value,
                  bool asJson = false);

  // Removes element `index` of the array at `path` (Array.prototype.splice:
  // a negative index counts from the end). Returns whether `path` holds an
  // array, whether or not an element was there.
  bool removeElement(int32_t index, std::string_view path);

  // Deletes the member at `path` (JavaScript's delete: an array element
  // leaves a hole). Returns whether it is gone: true also when it was never
  // there; false for an evaluation failure, the root and an array's length.
  bool remove(std::string_view path);

  // Writes `value` rounded to 13 significant digits at `path`. Returns whether
  // the write happened (false for NaN and the infinities).
  bool setNumber(std::string_view path, double value);

  // Returns the number at `path`. A string gives its numeric value as
  // Number(text) reads it and a boolean 1 or 0; anything else, and a string
  // that is no number, gives 0.
  double getNumber(std::string_view path) const;

  // Returns the value at `path` as compact JSON; nothing there gives "".
  std::string getJson(std::string_view path) const;

  // Returns the script engine behind the object: there is none, so null.
  void* getEngine() const;

  // Replaces `values` by the texts of the strings, numbers and booleans
  // directly inside the value at `path` (its elements or members, in order;
  // a string's characters), descending into objects and arrays when
  // `recursive`, and returns their number.
  int32_t getLeafValues(std::vector<std::string>& values, std::string_view path,
                        bool recursive = false) const;

 private:
  std::shared_ptr<ScriptValue> root_;
};

}  // namespace vantor::json

#endif  // VANTOR_JSON_SCRIPT_JSON_H_
