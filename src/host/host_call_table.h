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
#include <tuple>

#include "platform/assert.h"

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

struct HostCallRow {
  static constexpr size_t kMaxFields = 32;

  constexpr HostCallRow(int callNumber, std::initializer_list<FieldKind> fieldList,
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

// Short names for the kinds, so that a table row reads as one line. Each
// table opens them inside its own file with `using namespace call_row_kinds`.
namespace call_row_kinds {
inline constexpr FieldKind P = FieldKind::kPluginId;
inline constexpr FieldKind T = FieldKind::kText;
inline constexpr FieldKind Int = FieldKind::kInteger;
inline constexpr FieldKind IntM1 = FieldKind::kIntegerOrMinus1;
inline constexpr FieldKind Int0 = FieldKind::kIntegerOrZero;
inline constexpr FieldKind B = FieldKind::kFlag;
inline constexpr FieldKind Bz = FieldKind::kTrueFalse;
inline constexpr FieldKind M = FieldKind::kMedia;
inline constexpr FieldKind Msg = FieldKind::kMsgId;
inline constexpr FieldKind Evt = FieldKind::kEventId;
inline constexpr FieldKind A = FieldKind::kAppId;

inline constexpr ReplyKind None = ReplyKind::kNone;
inline constexpr ReplyKind Text = ReplyKind::kText;
inline constexpr ReplyKind Ok = ReplyKind::kOk;
inline constexpr ReplyKind Record = ReplyKind::kRecord;

inline constexpr Ending Sep = Ending::kSeparator;
}  // namespace call_row_kinds

// The row of a multi-field message call (multi_field_call.h): a text, an
// optional text, an optional integer, the twenty-one optional texts, then
// msg_id and event_id each followed by one more text, then `trailing`.
constexpr HostCallRow multiFieldCall(int number, std::initializer_list<FieldKind> trailing = {}) {
  using namespace call_row_kinds;
  HostCallRow row(number, {P, T, T, Int0}, Text, Sep);
  for (size_t i = 0; i < std::tuple_size_v<MultiFieldTexts>; ++i) {
    row.fields[row.fieldCount++] = T;
  }
  for (FieldKind kind : {Msg, T, Evt, T}) {
    row.fields[row.fieldCount++] = kind;
  }
  for (FieldKind kind : trailing) {
    row.fields[row.fieldCount++] = kind;
  }
  return row;
}

// True when row i of `rows` is call i + 1, which HostDialect::call relies on.
template <size_t N>
constexpr bool numberedInOrder(const HostCallRow (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].number != static_cast<int>(i) + 1) {
      return false;
    }
  }
  return true;
}

// One host's request dialect: its separator and its call table, where the call
// numbered n is calls[n - 1].
struct HostDialect {
  std::string_view separator;
  const HostCallRow* calls;
  size_t callCount;

  // REQUIRES: 1 <= number <= callCount.
  const HostCallRow& call(int number) const {
    VANTOR_ASSERT(number >= 1 && static_cast<size_t>(number) <= callCount);
    return calls[number - 1];
  }
};

}  // namespace vantor::host

#endif  // VANTOR_HOST_HOST_CALL_TABLE_H_
