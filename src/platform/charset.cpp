/*
 * Looks a charset name up in a fixed table and lets the code page found there choose the
 * converter, the same way in both directions. UTF-8 and GBK go to the shared codec, the two UTF-16
 * byte orders are handled here, and the remaining sets go to the backend. An unknown name gives
 * nothing, while an empty text in a known set gives an empty text.
 */
#include "platform/charset.h"

#include "platform/charset_table.h"
#include "platform/codec.h"

namespace vantor::platform {
namespace {

constexpr unsigned kUtf16Le = 1200;
constexpr unsigned kUtf16Be = 1201;

struct NamedCharset {
  std::string_view name;
  CharsetInfo info;
};

// The names Windows' MIME database gives these code pages, and common aliases.
constexpr NamedCharset kCharsets[] = {
    {"utf-8", {65001, "UTF-8"}},
    {"utf8", {65001, "UTF-8"}},
    {"unicode-1-1-utf-8", {65001, "UTF-8"}},
    {"gbk", {936, "CP936"}},
    {"gb2312", {936, "CP936"}},
    {"cp936", {936, "CP936"}},
    {"windows-936", {936, "CP936"}},
    {"x-gbk", {936, "CP936"}},
    {"big5", {950, "CP950"}},
    {"cp950", {950, "CP950"}},
    {"unicode", {kUtf16Le, "UTF-16LE"}},
    {"utf-16", {kUtf16Le, "UTF-16LE"}},
    {"utf-16le", {kUtf16Le, "UTF-16LE"}},
    {"unicodefffe", {kUtf16Be, "UTF-16BE"}},
    {"utf-16be", {kUtf16Be, "UTF-16BE"}},
    {"us-ascii", {20127, "ASCII"}},
    {"ascii", {20127, "ASCII"}},
    {"iso-8859-1", {28591, "ISO-8859-1"}},
    {"latin1", {28591, "ISO-8859-1"}},
    {"windows-1252", {1252, "CP1252"}},
    {"windows-1251", {1251, "CP1251"}},
    {"shift_jis", {932, "CP932"}},
    {"cp932", {932, "CP932"}},
    {"euc-kr", {949, "CP949"}},
    {"ks_c_5601-1987", {949, "CP949"}},
    {"koi8-r", {20866, "KOI8-R"}},
};

// Only `a` is folded, so `lowerCase` must already be in lower case: a table name with a capital
// letter would never match.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view lowerCase) {
  if (a.size() != lowerCase.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != lowerCase[i])
      return false;
  }
  return true;
}

// Pairs bytes into units without checking surrogates or looking for a byte order mark: FF FE read
// as little-endian stays in the text as U+FEFF. Three bytes give one unit and a U+FFFD.
std::u16string utf16FromBytes(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Unsigned first, since a signed char of 0x80 or above would spread its sign bits over the
    // other byte when combined.
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  if (bytes.size() % 2 != 0)
    text.push_back(u'\uFFFD');  // a byte short of a unit
  return text;
}

// Writes two bytes per unit and adds no byte order mark: U+4E2D becomes 2D 4E, or 4E 2D when
// big-endian.
std::string utf16ToBytes(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace

// The pointer leads into the static table, so it stays valid and callers must not free it.
const CharsetInfo* findCharset(std::string_view name) {
  for (const NamedCharset& charset : kCharsets) {
    if (equalsIgnoringAsciiCase(name, charset.name))
      return &charset.info;
  }
  return nullptr;
}

bool isKnownCharset(std::string_view charset) {
  return findCharset(charset) != nullptr;
}

std::optional<std::u16string> charsetToUtf16(std::string_view bytes, std::string_view charset) {
  const CharsetInfo* info = findCharset(charset);
  if (info == nullptr)
    return std::nullopt;
  // Switching on the code page rather than the name lets aliases share a branch: "gb2312" and
  // "x-gbk" both arrive as 936.
  switch (info->codePage) {
    case static_cast<unsigned>(CodePage::kUtf8):
      return codePageToUtf16(bytes, CodePage::kUtf8);
    case static_cast<unsigned>(CodePage::kGbk):
      return codePageToUtf16(bytes, CodePage::kGbk);
    case kUtf16Le:
      return utf16FromBytes(bytes, false);
    case kUtf16Be:
      return utf16FromBytes(bytes, true);
    default:
      return backendToUtf16(bytes, *info);
  }
}

std::optional<std::string> utf16ToCharset(std::u16string_view text, std::string_view charset) {
  const CharsetInfo* info = findCharset(charset);
  if (info == nullptr)
    return std::nullopt;
  // Keep these cases in step with charsetToUtf16, or a set would be read by one converter and
  // written by another.
  switch (info->codePage) {
    case static_cast<unsigned>(CodePage::kUtf8):
      return utf16ToCodePage(text, CodePage::kUtf8);
    case static_cast<unsigned>(CodePage::kGbk):
      return utf16ToCodePage(text, CodePage::kGbk);
    case kUtf16Le:
      return utf16ToBytes(text, false);
    case kUtf16Be:
      return utf16ToBytes(text, true);
    default:
      return backendFromUtf16(text, *info);
  }
}

}  // namespace vantor::platform
