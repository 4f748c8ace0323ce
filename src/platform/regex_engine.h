// Regular expressions over UTF-16 texts, in the dialect of "VBScript.RegExp".
//
// The Windows build runs the system's "VBScript.RegExp" object through
// IDispatch; the native build runs PCRE2 (16-bit) set up for the same dialect:
// "." matches anything but a line feed (a CR stays inside "(.+)"), "\s" takes
// space, tab, CR, LF, VT and FF, "\d" and "\w" are ASCII, "^" and "$" match at
// line feeds only with `multiline`, and "$" without it only at the very end.
// A global run after an empty match goes on one character later. Replacement
// texts know "$1".."$99", "$&", "$`", "$'" and "$$"; any other "$" is itself.
//
// Positions are in UTF-16 units of the subject. Those of whole matches are
// exact in both builds. Of a capture group, PCRE2 reports the exact span; the
// VBScript object reports only the group's text, which is placed at its first
// occurrence inside the match (exact unless the text also occurs earlier in it).
//
// Thread-compatible: one engine belongs to the thread that creates it, which
// must also use and destroy it. In the Windows build creating an engine
// initialises COM on that thread and destroying it releases COM, only when that
// initialisation succeeded, so the engine works on any thread, pool threads
// included. Separate engines on separate threads are independent.
#ifndef VANTOR_PLATFORM_REGEX_ENGINE_H_
#define VANTOR_PLATFORM_REGEX_ENGINE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::platform {

struct RegexOptions {
  bool ignoreCase = false;
  bool multiline = false;
  bool global = false;
};

struct RegexSpan {
  bool matched = false;  // false for a group that took part in no match
  size_t offset = 0;     // UTF-16 units before the span
  size_t length = 0;     // UTF-16 units in it
};

struct RegexMatch {
  RegexSpan whole;
  std::vector<RegexSpan> groups;  // one per capture group of the pattern, in order
};

class RegexEngine {
 public:
  RegexEngine();
  RegexEngine(const RegexEngine&) = delete;
  RegexEngine& operator=(const RegexEngine&) = delete;
  ~RegexEngine();

  // Runs `pattern` over `subject` and stores every match (with `global`) or the
  // first into `matches`. Returns false, with `matches` empty, when the pattern
  // is invalid or the engine cannot run; true otherwise, even with no match.
  bool execute(std::u16string_view pattern, const RegexOptions& options,
               std::u16string_view subject, std::vector<RegexMatch>* matches);

  // Returns `subject` with every match (with `global`) or the first replaced by
  // `replacement`, or nothing when the pattern is invalid or the engine cannot
  // run.
  std::optional<std::u16string> replace(std::u16string_view pattern, const RegexOptions& options,
                                        std::u16string_view subject,
                                        std::u16string_view replacement);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_REGEX_ENGINE_H_
