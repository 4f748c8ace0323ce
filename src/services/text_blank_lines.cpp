#include "services/text_blank_lines.h"

#include "services/regex_matcher.h"

namespace vantor::services {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

std::string removeBlankLines(std::string_view text) {
  RegexMatcher matcher;
  // A line feed, blanks and line breaks, then the CR of the next line's end:
  // the lines in between held nothing but blanks.
  if (!matcher.executeRegex("\n\\s*\r", text, false, true, true))
    return std::string(text);
  std::string result = matcher.replaceMatches("");
  if (result.starts_with(kLineBreak))
    result.erase(0, kLineBreak.size());
  if (result.ends_with(kLineBreak))
    result.erase(result.size() - kLineBreak.size());
  return result;
}

}  // namespace vantor::services
