// parse: JSON.parse's strict grammar, checked case by case against node.
#include <gtest/gtest.h>

#include <string>

#include "json/script_json.h"

namespace vantor::json {
namespace {

// Of duplicate keys the last value wins but the first position stays, so a, b, a is written as a,
// b. Names that look like indexes also keep their place, where a JavaScript object would list them
// first.
TEST(ScriptJsonParseTest, AcceptsJsonAndWritesItBackCompactly) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"{}", "{}"},
      {" {\"a\" : 1 , \"b\":[ ] }\r\n\t", R"({"a":1,"b":[]})"},
      {"[1,-0,0.5,1E2,1e-2,-1.5e+3]", "[1,0,0.5,100,0.01,-1500]"},
      {R"("\u0041\/\b\f\n\r\t\"\\")", R"("A/\b\f\n\r\t\"\\")"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"true", "true"},
      {"123456789012345678901234567890", "1.2345678901234568e+29"},
      {"[[[]]]", "[[[]]]"},
      {R"({"":""})", R"({"":""})"},
      {"\"\x7f\"", "\"\x7f\""},
      {R"({"b":1,"2":2,"a":3,"1":4})", R"({"b":1,"2":2,"a":3,"1":4})"},  // insertion order
      {R"({"记录":"机器人"})", R"({"记录":"机器人"})"},
  };
  for (const auto& c : cases) {
    ScriptJson json;
    EXPECT_TRUE(json.parse(c.text)) << c.text;
    EXPECT_EQ(json.toJson(), c.json) << c.text;
  }
}

TEST(ScriptJsonParseTest, RefusesWhatJsonParseRefuses) {
  // The entries with an explicit length contain a NUL byte, at which a plain literal would be cut
  // off.
  const std::string cases[] = {
      "",
      " ",
      "{",
      "}",
      "{'a':1}",
      "{a:1}",
      "[1,]",
      "{\"a\":1,}",
      "[1 2]",
      "01",
      "1.",
      ".5",
      "+1",
      "-",
      "1e",
      "0x10",
      "NaN",
      "Infinity",
      "undefined",
      "\"a",
      "\"\t\"",
      R"("\x41")",
      R"("\u12")",
      R"("\a")",
      "// c\n1",
      "/* c */1",
      "1 2",
      "{} x",
      "\xef\xbb\xbf{}",
      "[1]]",
      "tru",
      "nul",
      "True",
      "'a'",
      "{\"a\" 1}",
      "{\"a\":}",
      "[,1]",
      std::string("\"\0\"", 3),
      std::string("{}\0", 3),
      "{\"a\":1}/",
      "\xa1\xa1{}",  // a full-width blank before the object
  };
  for (const std::string& text : cases) {
    ScriptJson json;
    // Gives the object a member first, so the checks below can tell a cleared value from one the
    // failed parse left alone.
    json.setValue("x", "1");
    EXPECT_FALSE(json.parse(text)) << text;
    // The root is null afterwards: every read is empty.
    EXPECT_EQ(json.toJson(), "null") << text;
    EXPECT_EQ(json.getText("x"), "") << text;
    EXPECT_EQ(json.getType(""), ScriptJsonType::kNull) << text;
    EXPECT_FALSE(json.exists("x")) << text;
  }
}

TEST(ScriptJsonParseTest, NullAndScalarRoots) {
  ScriptJson json;
  EXPECT_FALSE(json.parse("null"));  // parsed, but the root is null
  // Only a null root makes a successful parse return false; zero and the empty string still count
  // as loaded.
  EXPECT_TRUE(json.parse("0"));
  EXPECT_EQ(json.getText(""), "0");
  EXPECT_TRUE(json.parse("\"\""));
  EXPECT_EQ(json.getType(""), ScriptJsonType::kString);
}

TEST(ScriptJsonParseTest, StaysUsableAfterARefusedText) {
  ScriptJson json;
  EXPECT_FALSE(json.parse("{\"a\":"));
  EXPECT_TRUE(json.parse(R"({"a":[1,2]})"));
  EXPECT_EQ(json.getCount("a"), 2);
}

TEST(ScriptJsonParseTest, AsSourceStillTakesJsonOnly) {
  // The second argument does not widen the grammar: unquoted keys, single quotes and function
  // expressions are refused with it as without it.
  ScriptJson json;
  EXPECT_FALSE(json.parse("{a: 'x'}", true));
  EXPECT_FALSE(json.parse("(function(){ return 1 })()", true));
  EXPECT_TRUE(json.parse(R"({"a":"x"})", true));
  EXPECT_EQ(json.getText("a"), "x");
}

TEST(ScriptJsonParseTest, RefusesNestingTooDeepForTheStack) {
  // Too deep a text must be refused by an ordinary false return, not by exhausting the stack. 900
  // levels stay under the limit of 1000 that the write tests below pin down.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  ScriptJson json;
  EXPECT_FALSE(json.parse(deep));
  const std::string fine = std::string(900, '[') + std::string(900, ']');
  EXPECT_TRUE(json.parse(fine));
  EXPECT_EQ(json.toJson(), fine);
}

// A depth of 2 gives "[[]]", so the innermost array is empty.
std::string nestedArrays(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

// Each step goes one array deeper: head "a" with count 2 gives "a[0][0]", the third array counted
// from a.
std::string zeroIndexes(const std::string& head, int count) {
  std::string path = head;
  for (int i = 0; i < count; ++i) {
    path += "[0]";
  }
  return path;
}

// Writes that build a value level by level are bounded as a parse is: a value
// deeper than the limit would overflow the stack when written or destroyed.
TEST(ScriptJsonParseTest, WritesNeverNestDeeperThanAParseAllows) {
  ScriptJson json;
  ASSERT_TRUE(json.setValue("a", nestedArrays(900), true));
  // The path names the innermost of the 900 arrays. Putting 900 more in its place would make 1 +
  // 899 + 900 = 1800 levels, although each text alone is within the limit. Repeated writes must
  // not add up either.
  for (int i = 0; i < 12; ++i) {
    EXPECT_FALSE(json.setValue(zeroIndexes("a", 899), nestedArrays(900), true));
  }
  EXPECT_EQ(json.toJson(), "{\"a\":" + nestedArrays(900) + "}");

  // Up to the limit exactly: da.a holds 999 arrays under the root object.
  ASSERT_TRUE(json.setValue("a", nestedArrays(999), true));
  // 998 steps from the outermost array reach the 999th, which is empty. With the root object it is
  // level 1000, so any container put inside it would be level 1001.
  const std::string innermost = zeroIndexes("a", 998);
  EXPECT_EQ(json.getType(innermost), ScriptJsonType::kArray);
  // Append, element, expression and value writes are each tried, since every one of these ways
  // could add the extra level.
  EXPECT_FALSE(json.append("[]", innermost, true));
  EXPECT_FALSE(json.setElement(0, innermost, "{}", true));
  EXPECT_FALSE(json.setExpression(innermost + "[0]", "[]"));
  EXPECT_FALSE(json.setValue(innermost + "[0]", "{}", true));
  // The limit counts the root: 1000 arrays under a member make 1001 levels, while the 999 accepted
  // further down make exactly 1000.
  EXPECT_FALSE(json.setValue("b", nestedArrays(1000), true));
  EXPECT_FALSE(json.setValue("", "{\"b\":" + nestedArrays(1000) + "}", true)) << "a merge";
  EXPECT_TRUE(json.append("1", innermost, true)) << "a scalar fits";
  // Index 1 is the slot just after the scalar appended above. A string adds no level.
  EXPECT_TRUE(json.setValue(innermost + "[1]", "x"));
  EXPECT_TRUE(json.setValue("b", nestedArrays(999), true));
  EXPECT_TRUE(json.setValue("", "{\"c\":" + nestedArrays(999) + "}", true));

  // Copying has to cope with a value at the full depth too, not just parsing and writing.
  const ScriptJson copy = json.getObject("");
  EXPECT_EQ(copy.getType(""), ScriptJsonType::kObject);
  EXPECT_EQ(copy.toJson(), json.toJson());
}

TEST(ScriptJsonParseTest, ErrorInfoSaysWhereParsingStopped) {
  ScriptJson json;
  ScriptErrorInfo error;
  EXPECT_FALSE(json.parse("{\"a\":1,\r\n \"b\":x}", false, &error));
  EXPECT_EQ(error.number, kSyntaxErrorNumber);
  EXPECT_EQ(error.source, "JSON.parse");
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, 6);
  EXPECT_EQ(error.text, " \"b\":x}");
  EXPECT_NE(error.description.find("position 14"), std::string::npos) << error.description;

  // When the text ends too early, the column is one past its last character: three characters give
  // column 4.
  EXPECT_FALSE(json.parse("[1,", false, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_EQ(error.column, 4);
  EXPECT_NE(error.description.find("end of JSON"), std::string::npos) << error.description;

  // The same record is passed again, so a successful parse must clear what the failure before it
  // left there.
  EXPECT_TRUE(json.parse("[1]", false, &error));
  EXPECT_EQ(error.number, 0);
  EXPECT_EQ(error.description, "");
  EXPECT_EQ(error.line, 0);
}

}  // namespace
}  // namespace vantor::json
