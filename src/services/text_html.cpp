/*
 * Hands the fragment to the platform's HTML converter and returns its result as is.
 */
#include "services/text_html.h"

#include "platform/html_text.h"

namespace vantor::services {

std::string htmlToText(std::string_view html) {
  return platform::htmlToPlainText(html);
}

}  // namespace vantor::services
