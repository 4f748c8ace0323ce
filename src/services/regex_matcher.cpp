/*
 * Runs patterns over GBK texts on an engine that works in UTF-16, then cuts the results out of the
 * original bytes instead of converting them back. executeRegex stores the pattern, options, both
 * forms of the subject and the matches; the getters read that state, and replaceMatches runs the
 * stored pattern again. Each new run overwrites all of it.
 */
#include "services/regex_matcher.h"

#include "platform/codec.h"
#include "platform/gbk_bytes.h"

namespace vantor::services {
namespace {

// "#引号" in GBK, spelled in bytes so that every compiler gives the same text.
constexpr std::string_view kQuoteMarkWord = "#\xD2\xFD\xBA\xC5";

std::string replaceQuoteMarks(std::string_view pattern) {
  // "#" is never the second byte of a GBK character, so a byte search is exact.
  std::string out;
  size_t copied = 0;
  for (size_t found = pattern.find(kQuoteMarkWord); found != std::string_view::npos;
       found = pattern.find(kQuoteMarkWord, copied)) {
    out.append(pattern.substr(copied, found - copied)).push_back('"');
    copied = found + kQuoteMarkWord.size();
  }
  out.append(pattern.substr(copied));
  return out;
}

// Converts the GBK subject one character at a time, noting where each UTF-16
// unit's character starts, so that engine positions map back to exact bytes.
void convertSubject(std::string_view subject, std::u16string* wide, std::vector<size_t>* bytes) {
  wide->clear();
  bytes->clear();
  for (size_t i = 0; i < subject.size();) {
    const size_t width = platform::gbkCharLength(subject, i);
    if (static_cast<unsigned char>(subject[i]) < 0x80) {
      wide->push_back(static_cast<char16_t>(subject[i]));
      bytes->push_back(i);
    } else {
      // Should a character give several units, each one maps to the same starting byte.
      for (char16_t unit : platform::codePageToUtf16(subject.substr(i, width))) {
        wide->push_back(unit);
        bytes->push_back(i);
      }
    }
    i += width;
  }
  // The extra entry lets a span that ends at the end of the subject be mapped. A subject of "a",
  // one two-byte character and "b" gives 0, 1, 3, 4.
  bytes->push_back(subject.size());
}

}  // namespace

bool RegexMatcher::executeRegex(std::string_view pattern, std::string_view subject,
                                bool caseSensitive, bool multiline, bool global, bool quoteMark) {
  ran_ = true;
  options_ = {!caseSensitive, multiline, global};
  pattern_ = quoteMark ? replaceQuoteMarks(pattern) : std::string(pattern);
  // The matcher keeps its own copy, since the getters cut from it after the caller's view may be
  // gone.
  subject_ = std::string(subject);
  convertSubject(subject_, &wideSubject_, &unitBytes_);
  return engine_.execute(platform::codePageToUtf16(pattern_), options_, wideSubject_, &matches_);
}

std::string RegexMatcher::replaceMatches(std::string_view replacement) {
  if (!ran_) {
    return {};
  }
  // The matches are not passed in, so indexes and offsets from the last run stay valid.
  const auto replaced = engine_.replace(platform::codePageToUtf16(pattern_), options_, wideSubject_,
                                        platform::codePageToUtf16(replacement));
  return replaced ? platform::utf16ToCodePage(*replaced) : std::string();
}

std::string RegexMatcher::getMatchText(int index, size_t* byteOffsetOut) const {
  if (byteOffsetOut != nullptr) {
    *byteOffsetOut = 0;
  }
  if (index < 1 || index > getMatchCount()) {
    return {};
  }
  const platform::RegexSpan& whole = matches_[index - 1].whole;
  if (byteOffsetOut != nullptr) {
    *byteOffsetOut = byteOffset(whole.offset);
  }
  return spanText(whole);
}

std::string RegexMatcher::getSubMatchText(int index, int group, size_t* byteOffsetOut) const {
  if (byteOffsetOut != nullptr) {
    *byteOffsetOut = 0;
  }
  if (index < 1 || index > getMatchCount()) {
    return {};
  }
  const platform::RegexMatch& match = matches_[index - 1];
  if (group < 1 || static_cast<size_t>(group) > match.groups.size()) {
    return {};
  }
  const platform::RegexSpan& span = match.groups[group - 1];
  // A group that took no part has no position of its own: for "(a)|(b)" on "xb", group 1 gives the
  // empty text with offset 1, where the match starts.
  if (byteOffsetOut != nullptr) {
    *byteOffsetOut = byteOffset(span.matched ? span.offset : match.whole.offset);
  }
  return span.matched ? spanText(span) : std::string();
}

int RegexMatcher::getSubMatchCount() const {
  // The pattern fixes the number of groups, so the first match speaks for the others.
  return matches_.empty() ? 0 : static_cast<int>(matches_.front().groups.size());
}

size_t RegexMatcher::byteOffset(size_t unitOffset) const {
  // Offsets past the end are clamped to the subject's size, which keeps the substr in spanText
  // from throwing.
  return unitOffset < unitBytes_.size() ? unitBytes_[unitOffset] : subject_.size();
}

std::string RegexMatcher::spanText(const platform::RegexSpan& span) const {
  const size_t begin = byteOffset(span.offset);
  const size_t end = byteOffset(span.offset + span.length);
  // With the offsets 0, 1, 3, 4, a span at unit 1 of length 1 gives bytes 1 to 3, the whole
  // two-byte character.
  return subject_.substr(begin, end > begin ? end - begin : 0);
}

}  // namespace vantor::services
