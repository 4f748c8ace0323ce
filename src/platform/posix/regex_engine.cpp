// PCRE2 in 16-bit mode with the options that make it speak the VBScript dialect
// (PCRE2's JavaScript-compatibility options, line feed as the only newline).
#include "platform/regex_engine.h"
#include "platform/ascii.h"

// Must stand before the include: it makes the unsuffixed pcre2_ names mean the 16-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace vantor::platform {
namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

// Returns null when the context cannot be created or the pattern does not compile; the error code
// and offset are dropped, so callers learn only that it failed.
Code compile(std::u16string_view pattern, const RegexOptions& options) {
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) {
    return nullptr;
  }
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                   PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;
  if (options.ignoreCase) {
    flags |= PCRE2_CASELESS;
  }
  if (options.multiline) {
    flags |= PCRE2_MULTILINE;
  }
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                            &error, &errorOffset, context.get()));
}

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The ovector holds a begin and end offset per group, so group 2 sits at indexes 4 and 5. A group
// that took no part in the match gives an unmatched span, which is distinct from a matched empty
// one.
RegexSpan spanOf(const PCRE2_SIZE* ovector, uint32_t index) {
  const PCRE2_SIZE begin = ovector[2 * index];
  const PCRE2_SIZE end = ovector[2 * index + 1];
  if (begin == PCRE2_UNSET || end < begin) {
    return {};
  }
  return {true, begin, end - begin};
}

bool findMatches(const Code& code, bool global, std::u16string_view subject,
                 std::vector<RegexMatch>* matches) {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!data) {
    return false;
  }
  uint32_t groupCount = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  size_t start = 0;
  // The end of the subject is a valid start too, since an empty match can lie there. With x* on
  // "ab" the global search finds empty matches at 0, 1 and 2, then stops at start 3.
  while (start <= subject.size()) {
    const int result = pcre2_match(code.get(), text, subject.size(), start, 0, data.get(), nullptr);
    if (result == PCRE2_ERROR_NOMATCH) {
      break;
    }
    // An error other than no match, such as an exceeded match limit, also discards the matches
    // found so far, so the caller never sees a partial list.
    if (result < 0) {
      matches->clear();
      return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    RegexMatch match;
    match.whole = spanOf(ovector, 0);
    for (uint32_t group = 1; group <= groupCount; ++group) {
      match.groups.push_back(spanOf(ovector, group));
    }
    matches->push_back(std::move(match));
    if (!global) {
      break;
    }
    const RegexSpan& whole = matches->back().whole;
    start = whole.offset + whole.length;
    // Without this step an empty match would be found again at the same offset forever.
    if (whole.length == 0) {
      // Go on one character later, a surrogate pair being one character.
      start += start + 1 < subject.size() && isHighSurrogate(subject[start]) &&
                       isLowSurrogate(subject[start + 1])
                   ? 2
                   : 1;
    }
  }
  return true;
}

// Appends `replacement` for `match`, expanding its "$" sequences.
void appendReplacement(std::u16string_view replacement, std::u16string_view subject,
                       const RegexMatch& match, std::u16string* out) {
  // Handles $$, $&, $`, $' and group numbers; a dollar sign that starts none of these is copied as
  // it is, and so is one at the very end.
  const size_t groupCount = match.groups.size();
  auto appendSpan = [&](const RegexSpan& span) {
    if (span.matched) {
      out->append(subject.substr(span.offset, span.length));
    }
  };
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char16_t unit = replacement[i];
    if (unit != u'$' || i + 1 == replacement.size()) {
      out->push_back(unit);
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out->push_back(u'$');
      ++i;
    } else if (next == u'&') {
      appendSpan(match.whole);
      ++i;
    } else if (next == u'`') {
      // Text before and after the match comes from the original subject, not from the output built
      // so far.
      out->append(subject.substr(0, match.whole.offset));
      ++i;
    } else if (next == u'\'') {
      out->append(subject.substr(match.whole.offset + match.whole.length));
      ++i;
    } else if (isAsciiDigit(next)) {
      size_t group = next - u'0';
      size_t digits = 1;
      // Two digits win only when such a group exists. With 12 groups $12 is group 12; with one
      // group it is group 1 followed by a literal 2. $01 also means group 1.
      if (i + 2 < replacement.size() && isAsciiDigit(replacement[i + 2])) {
        const size_t twoDigits = group * 10 + (replacement[i + 2] - u'0');
        if (twoDigits >= 1 && twoDigits <= groupCount) {
          group = twoDigits;
          digits = 2;
        }
      }
      if (group >= 1 && group <= groupCount) {
        appendSpan(match.groups[group - 1]);
        i += digits;
      } else {
        // Only the dollar sign is written and i stays on it, so the digits follow as ordinary
        // text: $0 comes out as $0.
        out->push_back(u'$');
      }
    } else {
      out->push_back(u'$');
    }
  }
}

}  // namespace

struct RegexEngine::State {};

RegexEngine::RegexEngine() = default;
RegexEngine::~RegexEngine() = default;

bool RegexEngine::execute(std::u16string_view pattern, const RegexOptions& options,
                          std::u16string_view subject, std::vector<RegexMatch>* matches) {
  matches->clear();
  const Code code = compile(pattern, options);
  // Finding nothing still counts as success and leaves the list empty; false means the pattern did
  // not compile or the matching failed.
  return code && findMatches(code, options.global, subject, matches);
}

std::optional<std::u16string> RegexEngine::replace(std::u16string_view pattern,
                                                   const RegexOptions& options,
                                                   std::u16string_view subject,
                                                   std::u16string_view replacement) {
  std::vector<RegexMatch> matches;
  if (!execute(pattern, options, subject, &matches)) {
    return std::nullopt;
  }
  std::u16string out;
  // End of the subject text already dealt with. Replacing \d+ by # globally in "a1b22" copies "a",
  // moves this to 2, copies "b", moves it to 5 and yields "a#b#".
  size_t copied = 0;
  for (const RegexMatch& match : matches) {
    out.append(subject.substr(copied, match.whole.offset - copied));
    appendReplacement(replacement, subject, match, &out);
    copied = match.whole.offset + match.whole.length;
  }
  // Copies the tail after the last match, or the whole subject when nothing matched.
  out.append(subject.substr(copied));
  return out;
}

}  // namespace vantor::platform
