// The two ways of reading a RobotKey's five keys from its text.
//
// `readRobotKeyByDocument` parses the whole text into a host document and
// reads each key with getText: the reference, which takes every text. The
// direct reader makes one pass over the text and keeps only the top-level
// members it needs; it takes the texts hosts send (one JSON object, quoted
// keys without escapes, any nested values) and gives exactly what the
// document gives for them. For any other text (escapes in a key or in a value
// it keeps, a lenient form the document reader accepts, a top level that is
// not an object, anything it is unsure of) it declines, and the caller reads
// the text by document.
//
// Thread-safe: no state.
#ifndef VANTOR_HOST_ROBOT_KEY_READER_H_
#define VANTOR_HOST_ROBOT_KEY_READER_H_

#include <string>
#include <string_view>

namespace vantor::host {

// The values of the RobotKey keys the host calls read, as getText gives them.
struct RobotKeyFields {
  std::string api;
  std::string pluginId;
  std::string msgId;
  std::string eventId;
  std::string appId;

  bool operator==(const RobotKeyFields&) const = default;
};

// Reads `text` through a host document.
RobotKeyFields readRobotKeyByDocument(std::string_view text);

// Reads `text` in one pass into `fields`. Returns false, with `fields`
// unspecified, when the text needs the document reader.
bool readRobotKeyDirect(std::string_view text, RobotKeyFields& fields);

}  // namespace vantor::host

#endif  // VANTOR_HOST_ROBOT_KEY_READER_H_
