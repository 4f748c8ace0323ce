/*
 * Builds the keyboard JSON by writing every value to an indexed path in one private document,
 * which is turned into text at the end. buildKeyboardJson walks the rows and buttons and hands
 * each button's path to writeButton, which fills in defaults and writes the members. The order of
 * the writes fixes the order of members in the output.
 */
#include "host/keyboard_builder.h"

#include <array>
#include <string_view>

#include "json/json_document.h"
#include "services/http_text_lists.h"

namespace vantor::host {
namespace {

constexpr std::string_view kDefaultLabel = "按钮";
constexpr std::string_view kDefaultData = "你好";

void setDefault(std::string& text, std::string_view fallback) {
  if (text.empty()) {
    text = fallback;
  }
}

// Writes each "#"-separated id as a string element; an empty list writes no
// member at all.
void writeIdList(const json::HostJsonDocument& document, const std::string& path,
                 const std::string& ids) {
  if (ids.empty()) {
    return;
  }
  // The ids "12#34" are written as path[0] = "12" and path[1] = "34".
  const std::vector<std::string> pieces = services::splitAtDelimiter(ids, "#");
  for (size_t k = 0; k < pieces.size(); ++k) {
    document.setString(path + "[" + std::to_string(k) + "]", pieces[k]);
  }
}

// The button is taken by non-const reference because setDefault changes it; each default has to be
// stored before the write that reads it.
void writeButton(const json::HostJsonDocument& document, const std::string& at,
                 KeyboardButton& button) {
  setDefault(button.label, kDefaultLabel);
  document.setString(at + ".render_data.label", button.label);
  setDefault(button.visited_label, kDefaultLabel);
  document.setString(at + ".render_data.visited_label", button.visited_label);
  document.setInt(at + ".render_data.style", button.style);
  document.setInt(at + ".action.type", button.action_type);
  document.setInt(at + ".action.permission.type", button.permission_type);
  writeIdList(document, at + ".action.permission.specify_user_ids", button.specify_user_ids);
  writeIdList(document, at + ".action.permission.specify_role_ids", button.specify_role_ids);
  setDefault(button.data, kDefaultData);
  document.setString(at + ".action.data", button.data);
  document.setBool(at + ".action.enter", button.enter);
}

}  // namespace

std::string buildKeyboardJson(int64_t botAppId, KeyboardRow& row0, KeyboardRow* row1,
                              KeyboardRow* row2, KeyboardRow* row3, KeyboardRow* row4) {
  json::HostJsonDocument document;
  document.create();
  document.setInt64("content.bot_appid", botAppId);
  const std::array<KeyboardRow*, 5> rows = {&row0, row1, row2, row3, row4};
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] == nullptr) {
      // A missing row does not end the walk, as later rows may still be given.
      continue;
    }
    // The index is the parameter's position, not a count of rows written: with row1 null, the
    // buttons of row2 still go to content.rows[2].
    const std::string prefix = "content.rows[" + std::to_string(r) + "].buttons[";
    for (size_t b = 0; b < rows[r]->size(); ++b) {
      writeButton(document, prefix + std::to_string(b) + "]", (*rows[r])[b]);
    }
  }
  return document.toJson();
}

}  // namespace vantor::host
