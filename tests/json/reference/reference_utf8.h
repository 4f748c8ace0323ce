// The UTF-8 to UTF-16 conversion as it was before the codec's ASCII fast
// path, one byte at a time: the reference the fast path is checked against.
#ifndef VANTOR_TESTS_JSON_REFERENCE_REFERENCE_UTF8_H_
#define VANTOR_TESTS_JSON_REFERENCE_REFERENCE_UTF8_H_

#include <string>
#include <string_view>

namespace vantor::json::reference {

// Malformed input never stops the conversion: the lead and the continuation bytes accepted so far
// become one U+FFFD, and decoding resumes at the byte that did not fit. E4 B8 41 gives U+FFFD,
// then 'A'.
inline std::u16string utf8ToUtf16(std::string_view text) {
  constexpr char16_t kReplacement = 0xFFFD;
  std::u16string out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // A length left at 0 marks a byte that cannot lead: 80 to C1 and F5 to FF. Each gives its own
    // U+FFFD.
    size_t length = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07;
    }
    // Bounds for the second byte only. E0 and F0 raise the low one to refuse overlong forms, ED
    // lowers the high one to refuse surrogates, and F4 to stay within U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    } else if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
    size_t taken = 1;
    bool valid = length != 0;
    while (valid && taken < length) {
      const auto next = i + taken < n ? static_cast<unsigned char>(text[i + taken]) : 0;
      const bool inRange = taken == 1 ? (next >= low && next <= high) : (next & 0xC0) == 0x80;
      if (i + taken >= n || !inRange) {
        valid = false;
        break;
      }
      // E4 B8 AD builds up as 0x4, 0x138, 0x4E2D.
      cp = (cp << 6) | (next & 0x3F);
      ++taken;
    }
    if (!valid) {
      out.push_back(kReplacement);
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten 0x200 give D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    // At least 1 even after a failure, so the loop always advances.
    i += taken;
  }
  return out;
}

// Surrogate pairs are joined into one four-byte character; a lone half, also at the end of the
// text, becomes U+FFFD, written as EF BF BD.
inline std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Steps over the low half, which would otherwise be read again as a lone surrogate.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace vantor::json::reference

#endif  // VANTOR_TESTS_JSON_REFERENCE_REFERENCE_UTF8_H_
