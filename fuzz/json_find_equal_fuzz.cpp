// Searches a tree for a pattern, both from the input: the bytes up to the
// first zero are the tree's JSON text, the rest the pattern's (GBK). A found
// node must lie in the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/json_document.h"

using namespace vantor::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) {
    return 0;
  }
  JsonDocument doc;
  if (!doc.parse(input.substr(0, split))) {
    return 0;
  }
  const JsonNodeRef found = doc.findEqual({}, input.substr(split + 1));
  if (found.hasNode()) {
    const JsonNode* up = found.getNode();
    while (up->parent != nullptr) {
      up = up->parent;
    }
    if (up != doc.getNode()) {
      std::abort();
    }
  }
  return 0;
}
