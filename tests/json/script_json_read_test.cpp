// Reads through qualified paths, from a table that a JavaScript engine checks
// as well (script_json_node_check.js).
#include <gtest/gtest.h>

#include "json/script_json.h"

namespace vantor::json {
namespace {

// One row: the document, the path, then what each read must give. text is the plain form and
// jsonText the JSON form; type is the number behind ScriptJsonType.
struct ReadCase {
  const char* json;
  const char* path;
  const char* text;
  const char* jsonText;
  int type;
  int count;
};

// The included file supplies the rows as READ_CASE calls, so the macro has to be defined before
// the include. Its arguments fill ReadCase by position and must keep the order of the fields.
constexpr ReadCase kReadCases[] = {
#define READ_CASE(json, path, text, jsonText, type, count) \
  {json, path, text, jsonText, type, count},
#include "script_json_read_cases.inc"
#undef READ_CASE
};

TEST(ScriptJsonReadTest, TableOfReads) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string(c.json) + " at " + c.path);
    ScriptJson json;
    ASSERT_TRUE(json.parse(c.json));
    EXPECT_EQ(json.getText(c.path), c.text);
    EXPECT_EQ(json.getText(c.path, true), c.jsonText);
    EXPECT_EQ(json.getJson(c.path), c.jsonText);
    EXPECT_EQ(static_cast<int>(json.getType(c.path)), c.type);
    EXPECT_EQ(json.getCount(c.path), c.count);
    // Existence follows from the type: a row whose type number is zero or less counts as absent.
    EXPECT_EQ(json.exists(c.path), c.type > 0);
  }
}

}  // namespace
}  // namespace vantor::json
