/*
 * Builds the request front to back in one string: the constructor writes the call number, and
 * every later field brings its separator in front of it, so appendEnd belongs last.
 */
#include "host/host_api_request.h"

#include "platform/number_text.h"

namespace vantor::host {

std::string removeSeparator(std::string_view text, std::string_view separator) {
  std::string result(text);
  if (separator.empty())
    return result;
  size_t from = 0;
  for (size_t at = result.find(separator, from); at != std::string::npos;
       at = result.find(separator, from)) {
    // With separator "ab", "aabb" loses the pair at 1, the search resumes at 0 and the result is
    // empty.
    result.erase(at, separator.size());
    // The bytes before `at` may now end a new occurrence with the bytes after it.
    from = at >= separator.size() - 1 ? at - (separator.size() - 1) : 0;
  }
  return result;
}

// Only a view of the separator is kept, so its characters must outlive the request.
HostApiRequest::HostApiRequest(std::string_view separator, int callNumber)
    : separator_(separator), text_(platform::formatInteger(callNumber)) {}

void HostApiRequest::appendField(std::string_view value) {
  text_.append(separator_);
  text_.append(value);
}

void HostApiRequest::appendText(std::string_view text) {
  if (text.find(separator_) == std::string_view::npos) {
    appendField(text);
  } else {
    appendField(removeSeparator(text, separator_));
  }
}

void HostApiRequest::appendInteger(int64_t value) {
  appendField(platform::formatInteger(value));
}

void HostApiRequest::appendEnd() {
  text_.append(separator_);
}

}  // namespace vantor::host
