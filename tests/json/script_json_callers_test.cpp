// The reads the plugin makes: the relay request's fields, the share note's
// HTML content and the cz key's app id, exactly as those callers write them.
#include <gtest/gtest.h>

#include <string>

#include "json/script_json.h"

namespace vantor::json {
namespace {

// Uin is a bare number among strings, so one request covers both kinds. In the raw literal the
// note's escapes belong to the JSON: they parse to a, one backslash, b and a line feed.
constexpr char kRelayRequest[] =
    R"({"code":"3","AppID":"102030405","Group":"123456","Uin":10001,"fs":"无限",)"
    R"("msg_type":"0","content":"5L2g5aW9","pic_url":"https://example.com/a.png",)"
    R"("卡片外显":"预览","大标题":"标题","小标题":"副标题","note":"a\\b\n"})";

// The last two names in the table are not in the request. A missing field reads as the empty text,
// just as a present but empty one would.
TEST(ScriptJsonCallersTest, RelayRequestFieldsReadAsPlainText) {
  ScriptJson request;
  ASSERT_TRUE(request.parse(kRelayRequest));
  const struct {
    const char* field;
    const char* text;
  } cases[] = {
      {"AppID", "102030405"},  {"code", "3"},
      {"Group", "123456"},     {"Uin", "10001"},
      {"fs", "无限"},          {"msg_type", "0"},
      {"content", "5L2g5aW9"}, {"pic_url", "https://example.com/a.png"},
      {"卡片外显", "预览"},    {"大标题", "标题"},
      {"小标题", "副标题"},    {"note", "a\\b\n"},
      {"video_url", ""},       {"Audio_url", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(request.getText(c.field), c.text) << c.field;
  }
}

// Text reads follow JavaScript's string conversion: 7.0 loses its fraction, an array joins its
// elements so [4] gives "4", and an object gives its generic tag. Null is the exception and reads
// as empty rather than "null".
TEST(ScriptJsonCallersTest, RelayCodesMayComeAsNumbersOrStrings) {
  const struct {
    const char* json;
    const char* code;
  } cases[] = {
      {R"({"code":7,"Group":1})", "7"},
      {R"({"code":"7","Group":"1"})", "7"},
      {R"({"code":7.0})", "7"},
      {R"({"code":true})", "true"},
      {R"({"code":null})", ""},
      {R"({"code":[4]})", "4"},
      {R"({"code":{"x":1}})", "[object Object]"},
  };
  for (const auto& c : cases) {
    ScriptJson request;
    ASSERT_TRUE(request.parse(c.json));
    EXPECT_EQ(request.getText("code"), c.code) << c.json;
  }
  // A number beyond 2^53 reads as JavaScript writes the double.
  ScriptJson request;
  // Doubles of this size lie 128 apart, so the last digits are lost on parsing and the shortest
  // digits are padded with zeros. An id this long keeps its digits only when it is sent as a
  // string.
  ASSERT_TRUE(request.parse(R"({"AppID":1020304050607080901})"));
  EXPECT_EQ(request.getText("AppID"), "1020304050607081000");
}

TEST(ScriptJsonCallersTest, BlankingThePictureKeepsEveryOtherField) {
  ScriptJson request;
  ASSERT_TRUE(request.parse(kRelayRequest));
  EXPECT_TRUE(request.setValue("pic_url", ""));
  EXPECT_EQ(request.getText("pic_url"), "");
  // The member is replaced where it stands, so the order is unchanged, Uin stays unquoted and the
  // note's backslash and line feed are escaped again.
  EXPECT_EQ(request.toJson(),
            R"({"code":"3","AppID":"102030405","Group":"123456","Uin":10001,"fs":"无限",)"
            R"("msg_type":"0","content":"5L2g5aW9","pic_url":"",)"
            R"("卡片外显":"预览","大标题":"标题","小标题":"副标题","note":"a\\b\n"})");
}

TEST(ScriptJsonCallersTest, ShareNoteHtmlContent) {
  // The path starts at a member name without naming the root, and mixes bracketed keys with an
  // array index.
  constexpr char kPath[] = "data['rsp_body']['RspMsg_body']['note_list'][0]['html_content']";
  ScriptJson reply;
  ASSERT_TRUE(reply.parse(R"({"data":{"rsp_body":{"RspMsg_body":{"note_list":[{"html_content":)"
                          R"("<p>ws://127.0.0.1:8080/ws?key=</p>","title":"中转"}]}},"ret":0}})"));
  EXPECT_EQ(reply.getText(kPath), "<p>ws://127.0.0.1:8080/ws?key=</p>");

  // Missing parts of the path read as the empty text.
  for (const char* json : {R"({"data":{"rsp_body":{"RspMsg_body":{"note_list":[]}}}})",
                           R"({"data":{"rsp_body":{}}})", R"({"ret":114})", "[]"}) {
    // The same object is loaded again each time, so a value left over from the previous reply
    // would show up here.
    ASSERT_TRUE(reply.parse(json));
    EXPECT_EQ(reply.getText(kPath), "") << json;
  }
  // An error page is no JSON.
  EXPECT_FALSE(reply.parse("<html>502 Bad Gateway</html>"));
  // The failed parse drops the earlier reply, so its content cannot be read by mistake.
  EXPECT_EQ(reply.getText(kPath), "");
}

TEST(ScriptJsonCallersTest, AppIdOfTheCzKey) {
  const struct {
    const char* key;
    const char* appId;
  } cases[] = {
      {R"({"api":"4198400","plugin_id":"p1","msg_id":"m","event_id":"e","app_id":"102030405"})",
       "102030405"},
      {R"({"api":4198400,"app_id":102030405})", "102030405"},
      {R"({"api":"4198400"})", ""},
      {R"({"app_id":""})", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    ScriptJson key;
    // The result is ignored on purpose: a refused text leaves a null root, and the read below then
    // gives "". A missing id, an empty id and an unreadable key all come out the same.
    key.parse(c.key);
    EXPECT_EQ(key.getText("app_id"), c.appId) << c.key;
  }
}

}  // namespace
}  // namespace vantor::json
