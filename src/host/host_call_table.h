// The description of one numbered host call: its fields and its reply kind.
//
// Each host has one table of these (bee_call_table.h, cz_call_table.h) that
// the one call engine (host_call_engine.h) reads; the binding methods only
// pass their arguments on. Field kinds:
//   kPluginId        the RobotKey's plugin_id
//   kText            a text argument, with the host's separator removed
//   kInteger         an integer argument in decimal
//   kIntegerOrMinus1 an optional integer, -1 when omitted
//   kIntegerOrZero   an optional integer, 0 when omitted
//   kFlag            a flag argument, "1" or "0"
//   kTrueFalse       a flag argument, "真" or "假" (cz)
//   kMedia           media bytes in a host-owned block: address, separator, count (cz)
//   kMsgId, kEventId the RobotKey's msg_id (empty for an active message) and event_id
//   kAppId           the RobotKey's app_id (cz)
//
// Thread-safe: the tables are constants.
#ifndef VANTOR_HOST_HOST_CALL_TABLE_H_
#define VANTOR_HOST_HOST_CALL_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace vantor::host {

enum class FieldKind : uint8_t {
  kPluginId,
  kText,
  kInteger,
  kIntegerOrMinus1,
  kIntegerOrZero,
  kFlag,
  kTrueFalse,
  kMedia,
  kMsgId,
  kEventId,
  kAppId,
};

// What a call makes of the host's reply.
enum class ReplyKind : uint8_t {
  kNone,    // nothing; the reply is ignored
  kText,    // a copy of the reply text
  kOk,      // true exactly when the reply is "1"
  kRecord,  // a JSON object to be read as a record
};

// The twenty-one optional texts in the middle of the multi-field message calls.
using MultiFieldTexts = std::array<std::string_view, 21>;

// Whether the request ends with one more separator.
enum class Ending : uint8_t {
  kLastField,
  kSeparator,
};

struct HostCallSpec {
  static constexpr size_t kMaxFields = 32;

  constexpr HostCallSpec(int callNumber, std::initializer_list<FieldKind> fieldList,
                         ReplyKind replyKind, Ending ending = Ending::kLastField)
      : number(callNumber), reply(replyKind), endsWithSeparator(ending == Ending::kSeparator) {
    for (FieldKind kind : fieldList) {
      fields[fieldCount++] = kind;
    }
  }

  int number;
  ReplyKind reply;
  bool endsWithSeparator;
  std::array<FieldKind, kMaxFields> fields{};
  size_t fieldCount = 0;
};

// One host's request dialect: its separator and its call table, where the call
// numbered n is calls[n - 1].
struct HostDialect {
  std::string_view separator;
  const HostCallSpec* calls;
  size_t callCount;

  // REQUIRES: 1 <= number <= callCount.
  const HostCallSpec& call(int number) const { return calls[number - 1]; }
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_CALL_TABLE_H_
