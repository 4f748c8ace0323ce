// The visible text of an HTML fragment.
//
// An own converter for both builds: nothing in the HTML runs and nothing is
// loaded. Tags and comments are removed; the content of script and style
// elements is dropped; character references are decoded ("&amp;" matters in
// the addresses the plugin reads from HTML); runs of blanks, tabs and line
// breaks become one blank, except inside pre; line breaks (br) and the ends of
// block elements (p, div, li, tr, headings, ...) become CR LF, several block
// ends in a row one CR LF; the text is trimmed at both ends. &nbsp; is a blank
// that is kept.
//
// Texts are GBK in and out: a referenced character that GBK cannot hold becomes
// '?'. The markup bytes ('<', '&', blanks) are below 0x40 and so are never the
// second byte of a GBK character; the text is scanned bytewise for them.
//
// Thread-safe: a pure function.
#ifndef VANTOR_PLATFORM_HTML_TEXT_H_
#define VANTOR_PLATFORM_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace vantor::platform {

// Returns the visible text of `html`.
std::string htmlToPlainText(std::string_view html);

}  // namespace vantor::platform

#endif  // VANTOR_PLATFORM_HTML_TEXT_H_
