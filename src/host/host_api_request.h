// The request text of one numbered host call (`HostApiRequest`).
//
// The call number in decimal, then each field after the host's separator, and
// for some calls one more separator at the end. Fields are not quoted: the host
// splits the text at its separator, so a text argument that held the separator
// would shift every later field (msg_id, the media address) into the wrong
// place. Text fields therefore lose every occurrence of the separator, also
// one that only appears once an inner one has gone.
//
// Thread-safe: a value used by one thread.
#ifndef VANTOR_HOST_HOST_API_REQUEST_H_
#define VANTOR_HOST_HOST_API_REQUEST_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::host {

// Returns `text` without any occurrence of `separator`, checked again after
// every removal. An empty separator changes nothing.
std::string removeSeparator(std::string_view text, std::string_view separator);

class HostApiRequest {
 public:
  HostApiRequest(std::string_view separator, int callNumber);

  // Appends a field the plugin or the RobotKey wrote (key values, numbers).
  void appendField(std::string_view value);
  // Appends a caller's text, without the separator in it.
  void appendText(std::string_view text);
  void appendInteger(int64_t value);
  // Ends the request with one more separator.
  void appendEnd();

  const std::string& text() const { return text_; }

 private:
  std::string_view separator_;
  std::string text_;
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_API_REQUEST_H_
