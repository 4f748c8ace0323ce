// Writes by path: setValue, setExpression, setNumber, append, setElement,
// removeElement and remove, each read back through the object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "json/script_json.h"

namespace vantor::json {
namespace {

// One row of the table: json is the starting document, operation names the branch of runWrite, and
// value is text that runWrite converts to an index or a number where the call needs one. result is
// the expected return value and after the whole document as toJson writes it.
struct WriteCase {
  const char* json;
  std::string_view operation;
  const char* path;
  const char* value;
  bool result;
  const char* after;
};

// Each WRITE_CASE row of the included list expands to one braced initializer with its trailing
// comma, so the macro's arguments must keep the member order of WriteCase.
constexpr WriteCase kWriteCases[] = {
#define WRITE_CASE(json, operation, path, value, result, after) \
  {json, operation, path, value, result, after},
#include "script_json_write_cases.inc"
#undef WRITE_CASE
};

// Turns an operation name into one call. An unknown name records a failure of its own, because the
// false it returns could otherwise pass for an expected false.
bool runWrite(ScriptJson& json, const WriteCase& c) {
  const std::string_view op = c.operation;
  if (op == "set")
    return json.setValue(c.path, c.value);
  if (op == "setJson")
    return json.setValue(c.path, c.value, true);
  if (op == "append")
    return json.append(c.value, c.path);
  // append takes the value first and the path second, the reverse of setValue; its last two flags
  // are "value is JSON" and "add at the front".
  if (op == "appendFront")
    return json.append(c.value, c.path, false, true);
  if (op == "appendJson")
    return json.append(c.value, c.path, true);
  if (op == "remove")
    return json.remove(c.path);
  // Here value holds the index in decimal; atoi would read text without digits as 0.
  if (op == "removeElement")
    return json.removeElement(std::atoi(c.value), c.path);
  if (op == "setNumber")
    return json.setNumber(c.path, std::strtod(c.value, nullptr));
  ADD_FAILURE() << "no operation " << op;
  return false;
}

// The table that a JavaScript engine checks as well (script_json_node_check.js).
TEST(ScriptJsonWriteTableTest, TableOfWrites) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.path + " " + c.value + " on " + c.json);
    ScriptJson json;
    // A row that does not parse ends the whole test, so the rows after it do not run.
    ASSERT_TRUE(json.parse(c.json));
    EXPECT_EQ(runWrite(json, c), c.result);
    // The document is compared after refused writes too, so a row with a false result also fixes
    // what the document looks like afterwards.
    EXPECT_EQ(json.toJson(), c.after);
  }
}

// Each test starts from a fresh document with one string, number, object, array and null, so
// writes in one test do not reach another.
class ScriptJsonWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(json_.parse(R"({"s":"x","n":1,"o":{"k":"v"},"l":[1,2,3],"z":null})"));
  }
  ScriptJson json_;
};

TEST_F(ScriptJsonWriteTest, PlainTextRoundTripsWithBackslashesQuotesAndLineBreaks) {
  const std::string text = "C:\\dir\\ 'single' \"double\"\r\nnext 记录";
  ASSERT_TRUE(json_.setValue("t", text));
  EXPECT_EQ(json_.getText("t"), text);
  // With the second argument true, getText gives the JSON form: backslashes and double quotes are
  // escaped, the line break becomes \r\n in letters, and single quotes stay as they are.
  EXPECT_EQ(json_.getText("t", true), "\"C:\\\\dir\\\\ 'single' \\\"double\\\"\\r\\nnext 记录\"");
  EXPECT_NE(json_.toJson().find("\"t\":\"C:\\\\dir\\\\ "), std::string::npos) << json_.toJson();
}

TEST_F(ScriptJsonWriteTest, TheMarkCharacterReadsBackAsItself) {
  // U+2400 is not GBK; set it through JSON and read it back as JSON.
  ASSERT_TRUE(json_.setValue("m", R"("a\u2400b\\c")", true));
  // The character reads back as "?", while the backslash after it survives: doubled in the JSON
  // form, single in the plain text.
  EXPECT_EQ(json_.getText("m", true), "\"a?b\\\\c\"");
  EXPECT_EQ(json_.getText("m"), "a?b\\c");
}

// The result tells whether the write happened, not whether the value is truthy: "", 0 and false
// all report true.
TEST_F(ScriptJsonWriteTest, WritesOfEmptyTextAndZeroReportSuccess) {
  EXPECT_TRUE(json_.setValue("s", ""));
  EXPECT_TRUE(json_.setValue("e", "0", true));
  EXPECT_TRUE(json_.setExpression("f", "false"));
  EXPECT_TRUE(json_.setNumber("n", 0));
  EXPECT_TRUE(json_.setElement(0, "l", ""));
  // Overwritten members keep their place; the new ones, e and f, follow at the end in the order
  // they were written.
  EXPECT_EQ(json_.toJson(),
            R"({"s":"","n":0,"o":{"k":"v"},"l":["",2,3],"z":null,"e":0,"f":false})");
}

TEST_F(ScriptJsonWriteTest, WritesThatCannotHappenReportFailure) {
  const struct {
    const char* path;
    const char* value;
    bool asJson;
  } cases[] = {
      {"missing.x", "1", false},  // a member of nothing
      {"z.x", "1", false},        // a member of null
      {"s.x", "1", false},        // a string keeps no members
      {"n.x", "1", false},       {"s[0]", "y", false},
      {"l.name", "1", false},  // an array keeps elements only
      {"a b", "1", false},     // no path
      {"t", "{'a':1}", true},  // no JSON
      {"t", "", true},           {"t", "alert(1)", true},
  };
  // Taken before the refused writes, so the comparison at the end shows that none of them left a
  // partial change.
  const std::string before = json_.toJson();
  for (const auto& c : cases) {
    EXPECT_FALSE(json_.setValue(c.path, c.value, c.asJson)) << c.path << " " << c.value;
  }
  // setExpression accepts the literal false in the test above but refuses a sum or a constructor
  // call.
  EXPECT_FALSE(json_.setExpression("t", "1+1"));
  EXPECT_FALSE(json_.setExpression("t", "new Date()"));
  EXPECT_EQ(json_.toJson(), before);
}

TEST_F(ScriptJsonWriteTest, JsonValuesReplaceNonObjects) {
  EXPECT_TRUE(json_.setValue("s", R"({"a":[1,{"b":null}]})", true));
  EXPECT_TRUE(json_.setValue("l[1]", R"("two")", true));
  EXPECT_TRUE(json_.setValue("new", "[]", true));
  EXPECT_EQ(json_.getText("s.a[1]", true), R"({"b":null})");
  // Without the JSON flag an array reads as its elements joined by commas, so "two" appears
  // without quotes.
  EXPECT_EQ(json_.getText("l"), "1,two,3");
  EXPECT_EQ(json_.getType("new"), ScriptJsonType::kArray);
}

TEST_F(ScriptJsonWriteTest, JsonValuesMergeIntoObjects) {
  ASSERT_TRUE(json_.parse(
      R"({"o":{"s":"a","n":1,"b":true,"sub":{"x":1},"arr":[1],"nul":null,"keep":"k"}})"));
  EXPECT_TRUE(json_.setValue(
      "o", R"({"s":"b","n":2,"b":false,"sub":{"y":2},"arr":[2,3],"new":{"z":1},"nul":5})", true));
  // Scalars are overwritten (n from 1 to 2), objects merge member by member (x stays, y is added),
  // and arrays are joined ([1] and [2,3] give [1,2,3]). A null stays null even when 5 is merged
  // into it, and keep, which the value does not name, is untouched.
  EXPECT_EQ(json_.getText("o", true),
            R"({"s":"b","n":2,"b":false,"sub":{"x":1,"y":2},"arr":[1,2,3],"nul":null,)"
            R"("keep":"k","new":{"z":1}})");
  // An empty value merges as {}; a scalar has no members to merge.
  EXPECT_TRUE(json_.setValue("o", "", true));
  EXPECT_TRUE(json_.setValue("o", "7", true));
  EXPECT_EQ(json_.getType("o"), ScriptJsonType::kObject);
  // A member into null stops the merge where it is, as a TypeError would.
  EXPECT_FALSE(json_.setValue("o", R"({"keep":"K","nul":{"q":1},"after":1})", true));
  // A failed merge is not undone: keep comes before nul and already holds "K", while after follows
  // nul and was not added. A missing member has the type kNull.
  EXPECT_EQ(json_.getText("o.keep"), "K");
  EXPECT_EQ(json_.getType("o.after"), ScriptJsonType::kNull);
  // The root is an object too.
  EXPECT_TRUE(json_.setValue("", R"({"top":1})", true));
  EXPECT_EQ(json_.getText("top"), "1");
}

// Thirteen significant digits are kept: 12345678901234567 becomes 1234567890123 followed by four
// zeros.
TEST_F(ScriptJsonWriteTest, SetNumberRoundsToThirteenDigits) {
  EXPECT_TRUE(json_.setNumber("a", 0.1));
  EXPECT_TRUE(json_.setNumber("b", 1.0 / 3));
  EXPECT_TRUE(json_.setNumber("c", 12345678901234567.0));
  EXPECT_TRUE(json_.setNumber("d", -2.5e-7));
  EXPECT_EQ(json_.getText("a"), "0.1");
  EXPECT_EQ(json_.getText("b"), "0.3333333333333");
  EXPECT_EQ(json_.getText("c"), "12345678901230000");
  EXPECT_EQ(json_.getText("d"), "-2.5e-7");
  // The rounded value is what is stored, so reading it back does not give 1.0 / 3.
  EXPECT_EQ(json_.getNumber("b"), 0.3333333333333);
  // JSON has no form for NaN or infinity; the write is refused and no member e is created.
  EXPECT_FALSE(json_.setNumber("e", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(json_.setNumber("e", std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(json_.exists("e"));
}

// Strings convert as in JavaScript, with outer spaces ignored and hex accepted, so " 0x10 " gives
// 16. What does not convert gives 0, so 0 alone does not tell a missing member from a stored zero.
TEST_F(ScriptJsonWriteTest, GetNumberReadsNumbersStringsAndBooleans) {
  ASSERT_TRUE(json_.parse(R"({"n":-1.5,"s":" 0x10 ","bad":"1a","t":true,"o":{}})"));
  EXPECT_EQ(json_.getNumber("n"), -1.5);
  EXPECT_EQ(json_.getNumber("s"), 16);
  EXPECT_EQ(json_.getNumber("bad"), 0);
  EXPECT_EQ(json_.getNumber("t"), 1);
  EXPECT_EQ(json_.getNumber("o"), 0);
  EXPECT_EQ(json_.getNumber("missing.x"), 0);
}

TEST_F(ScriptJsonWriteTest, AppendMakesArraysAndAddsAtEitherEnd) {
  // Appended as plain text, "4" stays a string; the next call passes JSON, so its 0 is a number.
  EXPECT_TRUE(json_.append("4", "l"));
  EXPECT_TRUE(json_.append("0", "l", true, true));
  EXPECT_TRUE(json_.append("it's \\n", "n"));  // a number becomes an array of the value
  EXPECT_TRUE(json_.append(R"({"a":1})", "fresh", true));
  // An object is replaced by the new array as well, and its member k is lost.
  EXPECT_TRUE(json_.append("x", "o"));
  EXPECT_FALSE(json_.append("x", "missing.deeper"));
  EXPECT_FALSE(json_.append("{bad", "l", true));
  EXPECT_FALSE(json_.append("x", "s.sub"));
  EXPECT_EQ(json_.toJson(),
            R"({"s":"x","n":["it's \\n"],"o":["x"],"l":[0,1,2,3,"4"],"z":null,"fresh":[{"a":1}]})");
}

TEST_F(ScriptJsonWriteTest, SetElementWritesElementsAndMembersByIndex) {
  EXPECT_TRUE(json_.setElement(5, "l", "six"));
  // Index 5 on a length of 3 leaves holes at 3 and 4. They are written as null and count towards
  // the length of 6.
  EXPECT_EQ(json_.getText("l", true), R"([1,2,3,null,null,"six"])");
  EXPECT_EQ(json_.getCount("l"), 6);
  EXPECT_EQ(json_.getType("l[3]"), ScriptJsonType::kNull);
  EXPECT_TRUE(json_.setElement(0, "o", "[true]", true));
  // On an object the index becomes a member name, here "0".
  EXPECT_EQ(json_.getText("o", true), R"({"k":"v","0":[true]})");
  EXPECT_EQ(json_.getElementText(0, "o"), "true");
  EXPECT_EQ(json_.getElementText(5, "l"), "six");
  EXPECT_EQ(json_.getElementText(5, "l", true), "\"six\"");
  EXPECT_EQ(json_.getElementText(0, "l"), "1");
  EXPECT_FALSE(json_.setElement(0, "missing", "x"));
  EXPECT_FALSE(json_.setElement(100000000, "l", "far"));  // would be a hundred million holes
  EXPECT_EQ(json_.getCount("l"), 6);
}

// The result tells whether the path leads to an array, not whether an element went away: index 7
// on a shorter array still gives true. A negative index counts from the end, so -1 turns [1,3]
// into [1].
TEST_F(ScriptJsonWriteTest, RemoveElementSplicesArraysOnly) {
  EXPECT_TRUE(json_.removeElement(1, "l"));
  EXPECT_EQ(json_.getText("l", true), "[1,3]");
  EXPECT_TRUE(json_.removeElement(-1, "l"));
  EXPECT_EQ(json_.getText("l", true), "[1]");
  EXPECT_TRUE(json_.removeElement(7, "l"));   // nothing there, still an array
  EXPECT_TRUE(json_.removeElement(-7, "l"));  // counts back past the start: the first
  EXPECT_EQ(json_.getText("l", true), "[]");
  EXPECT_FALSE(json_.removeElement(0, "o"));
  EXPECT_FALSE(json_.removeElement(0, "missing"));
}

TEST_F(ScriptJsonWriteTest, RemoveDeletesAsJavaScriptDoes) {
  // The rows run in order on one document, and some depend on earlier ones: o.k.x fails because
  // o.k has already been removed.
  const struct {
    const char* path;
    bool result;
  } cases[] = {
      {"s", true},         {"s", true},           // gone, and gone again
      {"o.k", true},       {"l[0]", true},        // an element leaves a hole
      {"l.length", false}, {"", false},           // the length and the root stay
      {"da", false},       {"missing.x", false},  // a member of nothing
      {"n.x", true},       {"z.x", false},       {"o.k.x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_.remove(c.path), c.result) << c.path;
  }
  EXPECT_EQ(json_.toJson(), R"({"n":1,"o":{},"l":[null,2,3],"z":null})");
  // Removing l[0] does not shift the others. The hole keeps the count at 3 and reads as null in
  // JSON but as nothing in plain text.
  EXPECT_EQ(json_.getCount("l"), 3);
  EXPECT_EQ(json_.getText("l"), ",2,3");
}

TEST_F(ScriptJsonWriteTest, ArrayLengthCanBeSetAsData) {
  // Writing the length resizes the array: 1 cuts [1,2,3] to [1], and 3 then adds two holes without
  // bringing 2 and 3 back. Negative and fractional lengths are refused.
  EXPECT_TRUE(json_.setValue("l.length", "1", true));
  EXPECT_EQ(json_.getText("l", true), "[1]");
  EXPECT_TRUE(json_.setValue("l.length", "3"));
  EXPECT_EQ(json_.getText("l", true), "[1,null,null]");
  EXPECT_FALSE(json_.setValue("l.length", "-1", true));
  EXPECT_FALSE(json_.setValue("l.length", "1.5", true));
}

TEST_F(ScriptJsonWriteTest, ClearAndInitEmptyTheRoot) {
  EXPECT_TRUE(json_.clear());
  EXPECT_EQ(json_.toJson(), "{}");
  ASSERT_TRUE(json_.parse("[1]"));
  json_.init();
  EXPECT_EQ(json_.toJson(), "{}");
  // After init the root is an object even though it was an array before, so [0] writes a member
  // named "0".
  EXPECT_TRUE(json_.setValue("[0]", "zero"));
  EXPECT_EQ(json_.toJson(), R"({"0":"zero"})");
  // An empty path addresses the root, and plain text replaces the whole of it.
  EXPECT_TRUE(json_.setValue("", "whole"));
  EXPECT_EQ(json_.toJson(), R"("whole")");
}

}  // namespace
}  // namespace vantor::json
