// The visible text of HTML (the share note's content is the relay address).
//
// Thread-safe: a pure function; see platform/html_text.h for the rules.
#ifndef VANTOR_SERVICES_TEXT_HTML_H_
#define VANTOR_SERVICES_TEXT_HTML_H_

#include <string>
#include <string_view>

namespace vantor::services {

// Returns the visible GBK text of the GBK HTML fragment `html`: tags removed,
// script and style dropped, character references decoded, blanks collapsed,
// line and block ends as CR LF, both ends trimmed.
std::string htmlToText(std::string_view html);

}  // namespace vantor::services

#endif  // VANTOR_SERVICES_TEXT_HTML_H_
