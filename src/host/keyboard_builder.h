// The message keyboard of the official group bots, built as JSON text from up
// to five rows of button descriptions. No host is called.
//
// The result is {"content":{"bot_appid":N,"rows":[{"buttons":[...]},...]}}
// written compactly, members in the order first written. A row that is not
// given is skipped; a given row that is empty writes nothing, and rows before
// a written one that hold nothing come out as null. Empty labels and an empty
// data text get their defaults ("按钮", "你好"), which are stored back into
// the caller's buttons too.
//
// Thread-safe: works on a private document; the only shared data are the
// caller's rows, which it writes.
#ifndef VANTOR_HOST_KEYBOARD_BUILDER_H_
#define VANTOR_HOST_KEYBOARD_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::host {

struct KeyboardButton {
  std::string label;             // render_data.label
  std::string visited_label;     // render_data.visited_label
  int32_t style = 0;             // render_data.style
  int32_t action_type = 0;       // action.type
  int32_t permission_type = 0;   // action.permission.type
  std::string specify_user_ids;  // ids joined by "#"; empty: member not written
  std::string specify_role_ids;  // ids joined by "#"; empty: member not written
  std::string data;              // action.data
  bool enter = false;            // action.enter
};

using KeyboardRow = std::vector<KeyboardButton>;

// Returns the keyboard's JSON text (GBK) with `botAppId` as content.bot_appid.
// A null row pointer is a row not given.
std::string buildKeyboardJson(int64_t botAppId, KeyboardRow& row0, KeyboardRow* row1 = nullptr,
                              KeyboardRow* row2 = nullptr, KeyboardRow* row3 = nullptr,
                              KeyboardRow* row4 = nullptr);

}  // namespace vantor::host

#endif  // VANTOR_HOST_KEYBOARD_BUILDER_H_
