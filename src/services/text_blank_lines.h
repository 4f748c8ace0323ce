// Removing blank lines from CR LF texts.
//
// Thread-safe: each call uses a RegexMatcher of its own on the calling thread.
#ifndef VANTOR_SERVICES_TEXT_BLANK_LINES_H_
#define VANTOR_SERVICES_TEXT_BLANK_LINES_H_

#include <string>
#include <string_view>

namespace vantor::services {

// Returns `text` without its empty lines and lines of blanks only, so that
// lines with text stay separated by one CR LF, and without one CR LF at its
// start and one at its end. A text without line breaks comes back unchanged.
std::string removeBlankLines(std::string_view text);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_BLANK_LINES_H_
