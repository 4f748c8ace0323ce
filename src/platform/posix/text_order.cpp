#include "platform/text_order.h"
#include "platform/ascii.h"

#include <cstdint>

namespace vantor::platform {

namespace {

// The word sort gives the hyphen and the apostrophe no weight of their own
// until everything else is equal.
bool isLateWeighed(char16_t c) {
  return c == u'-' || c == u'\'';
}

// ASCII symbols in the order the locale's table puts them: punctuation
// first, then the mathematical signs.
constexpr std::u16string_view kSymbolOrder = u" !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";

char16_t foldCase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

uint32_t primaryWeight(char16_t c) {
  if (isAsciiDigit(c)) {
    return 0x100u + (c - u'0');
  }
  const char16_t folded = foldCase(c);
  if (folded >= u'a' && folded <= u'z') {
    return 0x200u + (folded - u'a');
  }
  const size_t symbol = kSymbolOrder.find(c);
  if (symbol != std::u16string_view::npos) {
    return 0x10u + static_cast<uint32_t>(symbol);
  }
  // Control characters first, everything else (CJK among it) by its code.
  return c < 0x20 ? c : 0x10000u + c;
}

int sign(int64_t value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int comparePrimary(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    while (i < a.size() && isLateWeighed(a[i])) {
      ++i;
    }
    while (j < b.size() && isLateWeighed(b[j])) {
      ++j;
    }
    if (i == a.size() || j == b.size()) {
      return sign(static_cast<int64_t>(i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1));
    }
    const uint32_t left = primaryWeight(a[i]);
    const uint32_t right = primaryWeight(b[j]);
    if (left != right) {
      return left < right ? -1 : 1;
    }
    ++i;
    ++j;
  }
}

// Lower case before upper case at the first letter that differs only so.
int compareCase(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    while (i < a.size() && isLateWeighed(a[i])) {
      ++i;
    }
    while (j < b.size() && isLateWeighed(b[j])) {
      ++j;
    }
    if (i == a.size() || j == b.size()) {
      return 0;
    }
    if (a[i] != b[j]) {
      const bool leftUpper = a[i] >= u'A' && a[i] <= u'Z';
      const bool rightUpper = b[j] >= u'A' && b[j] <= u'Z';
      if (leftUpper != rightUpper) {
        return leftUpper ? 1 : -1;
      }
    }
    ++i;
    ++j;
  }
}

int compareUnits(std::u16string_view a, std::u16string_view b, bool caseInsensitive) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t k = 0; k < common; ++k) {
    const char16_t left = caseInsensitive ? foldCase(a[k]) : a[k];
    const char16_t right = caseInsensitive ? foldCase(b[k]) : b[k];
    if (left != right) {
      // A late-weighed character sorts after the one it stands against.
      if (isLateWeighed(left) != isLateWeighed(right)) {
        return isLateWeighed(left) ? 1 : -1;
      }
      return left < right ? -1 : 1;
    }
  }
  return sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

}  // namespace

int compareTextOrder(std::u16string_view a, std::u16string_view b, bool caseInsensitive) noexcept {
  int result = comparePrimary(a, b);
  if (result == 0 && !caseInsensitive) {
    result = compareCase(a, b);
  }
  return result != 0 ? result : compareUnits(a, b, caseInsensitive);
}

}  // namespace vantor::platform
