/*
 * Copies, releases and views zero-terminated texts, in a UTF-16 and a byte form. A copy is a new
 * block from jsonAllocate, given back through freeJsonText; views borrow their storage and must
 * not outlive it.
 */
#include "json/json_text.h"

#include <cstdint>
#include <cstring>

#include "json/json_arena.h"

namespace vantor::json {

char16_t* copyJsonText(std::u16string_view text) noexcept {
  // Keeps (size + 1) * 2 from wrapping round to a block too small for the copy.
  if (text.size() >= SIZE_MAX / sizeof(char16_t)) {
    return nullptr;
  }
  auto* copy = static_cast<char16_t*>(jsonAllocate((text.size() + 1) * sizeof(char16_t)));
  // The block comes zero-filled, so the terminator already stands behind the copied units.
  if (copy != nullptr && !text.empty()) {
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  }
  return copy;
}

void freeJsonText(char16_t* text) noexcept {
  jsonFree(text);
}

std::u16string_view jsonTextView(const char16_t* text) noexcept {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

char* copyJsonText(std::string_view text) noexcept {
  if (text.size() >= SIZE_MAX) {
    return nullptr;
  }
  auto* copy = static_cast<char*>(jsonAllocate(text.size() + 1));
  if (copy != nullptr && !text.empty()) {
    std::memcpy(copy, text.data(), text.size());
  }
  return copy;
}

void freeJsonText(char* text) noexcept {
  jsonFree(text);
}

std::string_view jsonTextView(const char* text) noexcept {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

std::u16string_view untilZero(std::u16string_view text) noexcept {
  // Whole texts pass through here before every parse: look at four units a
  // word until a word holds a zero unit.
  const char16_t* data = text.data();
  const size_t n = text.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof(word));
    // Subtracting 1 turns a zero unit into 0xFFFF, setting its top bit; ~word drops units such as
    // 0x8001 that had it set before. A borrow starts only at a real zero, so the test is exact.
    if (((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull) != 0) {
      break;
    }
  }
  // Finds the zero within the word that ended the loop above, or checks the last 0 to 3 units.
  for (; i < n; ++i) {
    if (data[i] == 0) {
      return text.substr(0, i);
    }
  }
  return text;
}

std::string_view untilZero(std::string_view text) noexcept {
  const size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace vantor::json
