// Fuzzes ScriptJson's parse and path reads and writes. The input is a path,
// a line feed, then a JSON text. Beyond not crashing, it checks that what
// toJson writes parses back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/script_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view path = split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  using vantor::json::ScriptJson;
  ScriptJson json;
  vantor::json::ScriptErrorInfo error;
  json.parse(text, false, &error);
  const std::string written = json.toJson();
  ScriptJson again;
  if (!written.empty() && written != "null") {
    if (!again.parse(written) || again.toJson() != written) {
      std::abort();  // what the writer wrote must read back the same
    }
  }

  std::string qualified(path);
  json.qualifyPath(qualified);
  json.exists(path);
  json.getType(path);
  json.getText(path);
  json.getText(path, true);
  json.getCount(path);
  json.getNumber(path);
  std::vector<std::string> texts;
  json.getKeys(texts, path);
  json.getLeafValues(texts, path, true);
  json.getObject(path).toJson();
  json.getElementText(-1, path);
  json.getElementObject(0, path).toJson();

  // Writes: the path as a place, the text both as a string and as JSON.
  ScriptJson copy = again;
  copy.setValue(path, text);
  copy.setValue(path, text, true);
  copy.append(text, path, true, size % 2 == 0);
  copy.setElement(static_cast<int32_t>(size % 7) - 3, path, text);
  copy.setNumber(path, static_cast<double>(size) / 3);
  copy.removeElement(static_cast<int32_t>(size % 5) - 2, path);
  copy.remove(path);
  copy.toJson();
  return 0;
}
