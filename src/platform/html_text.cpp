/*
 * Turns HTML into plain text in one forward pass. Converter::run looks at the byte at at_ and
 * passes it to the handler for markup, references or white space, or copies a run of ordinary
 * bytes; each path must move at_ forward, or the loop would not end. Separators are only announced
 * to TextBuilder, which writes them when the next visible text arrives. Text that does not parse
 * as a tag or reference is kept as written, while an unclosed comment, tag or hidden element
 * swallows the rest.
 */
#include "platform/html_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii.h"
#include "platform/codec.h"

namespace vantor::platform {
namespace {

// The name stands without '&' and ';' and is compared with its case, so "&AMP;" stays as written.
struct NamedReference {
  std::string_view name;
  char32_t codePoint;
};

// The references that turn up in ordinary pages; others stay as written.
constexpr NamedReference kNamedReferences[] = {
    {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},
    {"apos", U'\''},       {"nbsp", U'\u00A0'},   {"copy", U'\u00A9'},   {"reg", U'\u00AE'},
    {"trade", U'\u2122'},  {"middot", U'\u00B7'}, {"hellip", U'\u2026'}, {"mdash", U'\u2014'},
    {"ndash", U'\u2013'},  {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'},  {"ldquo", U'\u201C'},
    {"rdquo", U'\u201D'},  {"laquo", U'\u00AB'},  {"raquo", U'\u00BB'},  {"bull", U'\u2022'},
    {"times", U'\u00D7'},  {"divide", U'\u00F7'}, {"deg", U'\u00B0'},    {"plusmn", U'\u00B1'},
    {"yen", U'\u00A5'},    {"euro", U'\u20AC'},   {"cent", U'\u00A2'},   {"pound", U'\u00A3'},
    {"sect", U'\u00A7'},   {"para", U'\u00B6'},   {"ensp", U'\u2002'},   {"emsp", U'\u2003'},
    {"thinsp", U'\u2009'}, {"shy", U'\u00AD'},    {"zwnj", U'\u200C'},   {"zwj", U'\u200D'},
};

// Start and end tags of these both count as a block end. Names must be in lower case, as markup()
// lowers the tag name before the lookup.
constexpr std::string_view kBlockElements[] = {
    "address", "article", "aside", "blockquote", "caption",    "center", "dd",      "details",
    "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure", "footer",  "form",
    "h1",      "h2",      "h3",    "h4",         "h5",         "h6",     "header",  "hr",
    "li",      "main",    "nav",   "ol",         "p",          "pre",    "section", "summary",
    "table",   "tbody",   "tfoot", "thead",      "tr",         "ul",
};

// Elements whose content is no visible text.
constexpr std::string_view kHiddenElements[] = {"script", "style"};

constexpr char32_t kNoBreakSpace = U'\u00A0';

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

template <size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string codePointToGbk(char32_t codePoint) {
  // Zero, values past the Unicode range and lone surrogates name no character, so the replacement
  // character stands in for them.
  if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    codePoint = U'\uFFFD';
  }
  std::u16string units;
  // Code points above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
  // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
  if (codePoint > 0xFFFF) {
    codePoint -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    units.push_back(static_cast<char16_t>(codePoint));
  }
  return utf16ToCodePage(units);
}

// Collects the text with its blanks and line breaks settled lazily, so that
// nothing is written before the first or after the last visible character.
class TextBuilder {
 public:
  // Settles what is pending, then appends `bytes`. Before the first text, pending separators are
  // simply forgotten.
  void text(std::string_view bytes) {
    if (!result_.empty()) {
      // A block end asks for one break at least and adds none to the hard ones: "a</p><p>b" gets
      // one CR LF, and "a<br><br></p>b" gets two. Any break also replaces a pending blank.
      const int breaks = std::max(hardBreaks_, blockEnd_ ? 1 : 0);
      if (breaks > 0) {
        if (!endsWithBreak())
          result_.append("\r\n");
        for (int i = 1; i < hardBreaks_; ++i)
          result_.append("\r\n");
      } else if (blank_ && !endsWithBreak()) {
        result_.push_back(' ');
      }
    }
    hardBreaks_ = 0;
    blockEnd_ = false;
    blank_ = false;
    result_.append(bytes);
  }
  void blank() { blank_ = true; }
  void lineBreak() { ++hardBreaks_; }
  void blockEnd() { blockEnd_ = true; }
  // Returns the text without blanks at its ends (a kept &nbsp; included).
  std::string take() {
    // Separators still pending at the end were never written, so only blanks that came in as text
    // are trimmed here.
    const size_t first = result_.find_first_not_of(' ');
    if (first == std::string::npos)
      return {};
    return result_.substr(first, result_.find_last_not_of(' ') - first + 1);
  }

 private:
  bool endsWithBreak() const { return result_.size() >= 2 && result_.ends_with("\r\n"); }

  std::string result_;
  int hardBreaks_ = 0;
  bool blockEnd_ = false;
  bool blank_ = false;
};

class Converter {
 public:
  explicit Converter(std::string_view html) : html_(html) {}

  std::string run() {
    while (at_ < html_.size()) {
      const char c = html_[at_];
      if (c == '<') {
        markup();
      } else if (c == '&') {
        reference();
      } else if (isBlank(c)) {
        whiteSpace(c);
      } else {
        const size_t start = at_;
        while (at_ < html_.size() && html_[at_] != '<' && html_[at_] != '&' &&
               !isBlank(html_[at_])) {
          ++at_;
        }
        out_.text(html_.substr(start, at_ - start));
      }
    }
    return out_.take();
  }

 private:
  void whiteSpace(char c) {
    ++at_;
    // Inside pre, a line feed is a break and a carriage return is dropped, so that CR LF counts
    // once; other white space is written as text and therefore not collapsed.
    if (preDepth_ == 0) {
      out_.blank();
    } else if (c == '\n') {
      out_.lineBreak();
    } else if (c != '\r') {
      out_.text(std::string_view(&html_[at_ - 1], 1));
    }
  }

  void reference() {
    const size_t start = at_++;
    char32_t codePoint = 0;
    if (at_ < html_.size() && html_[at_] == '#') {
      ++at_;
      const bool hex = at_ < html_.size() && asciiLower(html_[at_]) == 'x';
      if (hex)
        ++at_;
      const size_t digitsStart = at_;
      uint32_t value = 0;
      while (at_ < html_.size()) {
        const char d = html_[at_];
        const int digit = hex ? hexDigitValue(d) : isAsciiDigit(d) ? d - '0' : -1;
        if (digit < 0)
          break;
        // The cap keeps a long digit run from overflowing: 0x110000 * 16 + 15 still fits in 32
        // bits. It lies just past the last code point, so codePointToGbk replaces it. For "&#x41;"
        // the value goes 4, then 4 * 16 + 1 = 65, which is 'A'.
        value =
            std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x110000);
        ++at_;
      }
      // Without digits, as in "&#;", only the '&' is written and the rest is scanned again as
      // ordinary text.
      if (at_ == digitsStart)
        return literal(start);
      if (at_ < html_.size() && html_[at_] == ';')
        ++at_;
      codePoint = value;
    } else {
      const size_t nameStart = at_;
      while (at_ < html_.size() && (isAsciiAlpha(html_[at_]) || isAsciiDigit(html_[at_])))
        ++at_;
      const std::string_view name = html_.substr(nameStart, at_ - nameStart);
      const auto* found = std::find_if(std::begin(kNamedReferences), std::end(kNamedReferences),
                                       [&](const NamedReference& r) { return r.name == name; });
      // A named reference needs its ';', while a numeric one does not. This keeps addresses whole:
      // in "?x=1&copy=2" the name is followed by '=', so nothing is decoded.
      if (found == std::end(kNamedReferences) || at_ >= html_.size() || html_[at_] != ';') {
        return literal(start);
      }
      ++at_;
      codePoint = found->codePoint;
    }
    // Written as text rather than announced as a blank, so it does not collapse: "a &nbsp; b"
    // keeps three blanks. "&#160;" takes the same path.
    if (codePoint == kNoBreakSpace) {
      out_.text(" ");
    } else if (codePoint == U'\u00AD' || codePoint == U'\u200C' || codePoint == U'\u200D') {
      // Invisible joiners and hyphenation points show nothing.
    } else {
      out_.text(codePointToGbk(codePoint));
    }
  }

  // Writes the '&' at `start` as it is; scanning goes on after it.
  void literal(size_t start) {
    out_.text("&");
    at_ = start + 1;
  }

  void markup() {
    const size_t start = at_;
    if (html_.substr(at_, 4) == "<!--") {
      // The search starts behind the opening, so the dashes of "<!-->" do not also close it. No
      // separator is announced: "a<!--x-->b" gives "ab".
      const size_t end = html_.find("-->", at_ + 4);
      at_ = end == std::string_view::npos ? html_.size() : end + 3;
      return;
    }
    const bool closing = at_ + 1 < html_.size() && html_[at_ + 1] == '/';
    const size_t nameStart = at_ + (closing ? 2 : 1);
    if (nameStart < html_.size() && (html_[nameStart] == '!' || html_[nameStart] == '?')) {
      // A declaration or processing instruction ends at its first '>'.
      const size_t end = html_.find('>', nameStart);
      at_ = end == std::string_view::npos ? html_.size() : end + 1;
      return;
    }
    // Covers a comparison such as "a < b" and a '<' at the very end.
    if (nameStart >= html_.size() || !isAsciiAlpha(html_[nameStart])) {
      out_.text("<");  // not a tag: a plain '<'
      at_ = start + 1;
      return;
    }
    size_t nameEnd = nameStart;
    std::string name;
    while (nameEnd < html_.size() &&
           (isAsciiAlpha(html_[nameEnd]) || isAsciiDigit(html_[nameEnd]))) {
      name.push_back(asciiLower(html_[nameEnd++]));
    }
    // Must come before element(), which looks for the end of script or style content from at_ and
    // so needs it behind the start tag.
    skipTag(nameEnd);
    element(name, closing);
  }

  // Moves past the '>' that ends the tag, skipping quoted attribute values. A
  // quote opens a value only right after '=' (blanks between allowed); one
  // inside a name or an unquoted value (class=x'y) is an ordinary character.
  void skipTag(size_t from) {
    for (size_t i = from; i < html_.size(); ++i) {
      const char c = html_[i];
      if (c == '>') {
        at_ = i + 1;
        return;
      }
      if (c != '=') {
        continue;
      }
      size_t value = i + 1;
      while (value < html_.size() && isBlank(html_[value])) {
        ++value;
      }
      // In title="x>y" the '>' lies between the quotes; jumping to the closing quote keeps it from
      // ending the tag. If the quote never closes, the rest of the input is dropped.
      if (value < html_.size() && (html_[value] == '"' || html_[value] == '\'')) {
        const size_t close = html_.find(html_[value], value + 1);
        if (close == std::string_view::npos) {
          break;
        }
        i = close;
      } else {
        // Steps back by one because the loop adds one: the byte at `value` must still be looked
        // at, as it may be the closing '>' in "<a href=>".
        i = value - 1;
      }
    }
    at_ = html_.size();
  }

  void element(const std::string& name, bool closing) {
    if (name == "br") {
      out_.lineBreak();
    } else if (name == "td" || name == "th") {
      out_.blank();
    } else if (isOneOf(name, kBlockElements)) {
      out_.blockEnd();
      // Counts nested pre elements; a stray end tag leaves the depth at zero, so it cannot turn
      // off a later pre.
      if (name == "pre")
        preDepth_ = closing ? std::max(0, preDepth_ - 1) : preDepth_ + 1;
    } else if (!closing && isOneOf(name, kHiddenElements)) {
      skipHiddenContent(name);
    }
  }

  // Skips to the end tag of `name` (case ignored), or to the end of the text.
  void skipHiddenContent(const std::string& name) {
    // The bound keeps the name comparison inside the text: for "style", seven bytes must remain
    // from i.
    for (size_t i = at_; i + 2 + name.size() <= html_.size(); ++i) {
      if (html_[i] != '<' || html_[i + 1] != '/')
        continue;
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k)
        same = asciiLower(html_[i + 2 + k]) == name[k];
      const size_t after = i + 2 + name.size();
      // The name must end here: "</scripts>" does not close a script, but "</script >" does.
      if (same && (after == html_.size() || !isAsciiAlpha(html_[after]))) {
        skipTag(after);
        return;
      }
    }
    at_ = html_.size();
  }

  std::string_view html_;
  size_t at_ = 0;
  int preDepth_ = 0;
  TextBuilder out_;
};

}  // namespace

std::string htmlToPlainText(std::string_view html) {
  return Converter(html).run();
}

}  // namespace vantor::platform
