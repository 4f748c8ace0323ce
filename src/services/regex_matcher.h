// Regular expressions over GBK texts, in the dialect of "VBScript.RegExp"
// (see platform/regex_engine.h).
//
// executeRegex runs a pattern over a subject and keeps the matches and the
// subject; the other methods answer for the last run only. Match and group
// indexes count from 1. Byte offsets count GBK bytes of the subject from 0 and
// come from the engine's own positions, so a text that occurs more than once is
// reported where it matched. Texts of matches are the subject's own bytes.
//
// Thread-compatible: a matcher is created, used and destroyed on one thread;
// creating it initialises COM for that thread in the Windows build and
// destroying it releases that initialisation.
#ifndef VANTOR_SERVICES_REGEX_MATCHER_H_
#define VANTOR_SERVICES_REGEX_MATCHER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex_engine.h"

namespace vantor::services {

class RegexMatcher {
 public:
  RegexMatcher() = default;
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;
  ~RegexMatcher() = default;

  // Runs `pattern` over `subject`. Case is ignored unless `caseSensitive`; with
  // `quoteMark` every "#引号" in the pattern stands for a double quote. Returns
  // true when the pattern ran, matched or not; false for an invalid pattern,
  // which leaves no matches.
  bool executeRegex(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                    bool multiline = true, bool global = true, bool quoteMark = false);

  // Does nothing; the matcher is ready when made.
  void initRegex() {}

  // Returns the pattern of the last run, after the quote replacement; the empty
  // text before the first run.
  std::string getPattern() const { return pattern_; }

  // Returns the last subject with every match (global) or the first replaced by
  // `replacement` ("$1", "$&", "$$"...); the empty text before the first run or
  // after an invalid pattern. Changes nothing of the last run.
  std::string replaceMatches(std::string_view replacement = {});

  // Returns the number of matches of the last run.
  int getMatchCount() const { return static_cast<int>(matches_.size()); }

  // Returns the text of match `index`, the empty text when out of range. Stores
  // the match's byte offset in `byteOffset` when given (0 when out of range).
  std::string getMatchText(int index, size_t* byteOffset = nullptr) const;

  // Returns the text of group `group` of match `index`; the empty text when an
  // index is out of range or the group took part in no match. The offset as in
  // getMatchText; a group that took part in no match gives its match's offset.
  std::string getSubMatchText(int index, int group, size_t* byteOffset = nullptr) const;

  // Returns the number of capture groups when there is a match, else 0.
  int getSubMatchCount() const;

 private:
  // The subject's GBK byte offset of a UTF-16 unit offset.
  size_t byteOffset(size_t unitOffset) const;
  std::string spanText(const platform::RegexSpan& span) const;

  platform::RegexEngine engine_;  // first made, last destroyed: it holds COM
  bool ran_ = false;
  std::string pattern_;
  platform::RegexOptions options_;
  std::string subject_;
  std::u16string wideSubject_;
  // GBK byte offset of every UTF-16 unit of wideSubject_, and of its end.
  std::vector<size_t> unitBytes_;
  std::vector<platform::RegexMatch> matches_;
};

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_REGEX_MATCHER_H_
