// Fuzzes the INI reader and the edits built on it. The input is the file text,
// a section, a key and a value, separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_text.h"

namespace {

std::string_view nextPart(std::string_view* input) {
  const size_t zero = input->find('\0');
  const std::string_view part = input->substr(0, zero);
  input->remove_prefix(zero == std::string_view::npos ? input->size() : zero + 1);
  return part;
}

bool isBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// A value that the format promises to read back exactly.
bool readsBackExactly(std::string_view value) {
  return !value.empty() && value.size() <= vantor::platform::ini::kMaxValueBytes &&
         !isBlank(value.front()) && !isBlank(value.back()) &&
         value.find_first_of("\r\n") == std::string_view::npos &&
         !(value.size() >= 2 && value.front() == '"' && value.back() == '"');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ini = vantor::platform::ini;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = nextPart(&input);
  const std::string_view section = nextPart(&input);
  const std::string_view key = nextPart(&input);
  const std::string_view value = nextPart(&input);

  if (const auto found = ini::findValue(text, section, key)) {
    if (found->size() > ini::kMaxValueBytes) {
      std::abort();
    }
  }

  std::string edited(text);
  if (ini::setValue(&edited, section, key, value)) {
    const auto readBack = ini::findValue(edited, section, key);
    if (!readBack || (readsBackExactly(value) && *readBack != value)) {
      std::abort();
    }
    std::string removed = edited;
    if (!ini::removeEntry(&removed, section, key) || removed.size() >= edited.size()) {
      std::abort();
    }
  } else if (edited != text) {
    std::abort();
  }
  return 0;
}
