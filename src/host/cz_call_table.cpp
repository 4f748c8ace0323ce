#include "host/cz_call_table.h"

namespace vantor::host {
namespace {

constexpr FieldKind P = FieldKind::kPluginId;
constexpr FieldKind T = FieldKind::kText;
constexpr FieldKind Int = FieldKind::kInteger;
constexpr FieldKind Int0 = FieldKind::kIntegerOrZero;
constexpr FieldKind B = FieldKind::kFlag;
constexpr FieldKind Bz = FieldKind::kTrueFalse;
constexpr FieldKind M = FieldKind::kMedia;
constexpr FieldKind Msg = FieldKind::kMsgId;
constexpr FieldKind Evt = FieldKind::kEventId;
constexpr FieldKind A = FieldKind::kAppId;

constexpr ReplyKind None = ReplyKind::kNone;
constexpr ReplyKind Text = ReplyKind::kText;

// Every cz request ends with a separator.
constexpr Ending Sep = Ending::kSeparator;

// Calls 5 and 13: as on Bee, with app_id last.
constexpr HostCallSpec multiFieldCall(int number) {
  HostCallSpec row(number, {P, T, T, Int0}, Text, Sep);
  for (int i = 0; i < 21; ++i) {
    row.fields[row.fieldCount++] = T;
  }
  for (FieldKind kind : {Msg, T, Evt, T, A}) {
    row.fields[row.fieldCount++] = kind;
  }
  return row;
}

constexpr HostCallSpec groupMessage(int number) {
  return {number, {P, T, T, T, B, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallSpec groupVideo(int number) {
  return {number, {P, T, M, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallSpec groupVoice(int number) {
  return {number, {P, T, M, Bz, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallSpec arkCard(int number) {
  return {number, {P, T, T, T, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallSpec bigImageCard(int number) {
  return {number, {P, T, T, T, T, T, T, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallSpec followUp(int number) {
  return {number, {P, T, T, A}, None, Sep};
}
constexpr HostCallSpec buttonMessage(int number) {
  return {number, {P, T, T, Msg, Evt, A}, Text, Sep};
}

constexpr HostCallSpec kCzCalls[kCzCallCount] = {
    {1, {P, T, A}, None, Sep},
    groupMessage(2),
    groupVideo(3),
    groupVoice(4),
    multiFieldCall(5),
    arkCard(6),
    bigImageCard(7),
    bigImageCard(8),
    followUp(9),
    groupMessage(10),
    groupVideo(11),
    groupVoice(12),
    multiFieldCall(13),
    arkCard(14),
    bigImageCard(15),
    bigImageCard(16),
    followUp(17),
    buttonMessage(18),
    buttonMessage(19),
    {20, {P, T, Int, A}, Text, Sep},
    {21, {P, T, A}, Text, Sep},
    {22, {P, T, Int0, A}, Text, Sep},
    {23, {P, T, Int0, A}, Text, Sep},
    {24, {M, T}, Text, Sep},
    {25, {P}, Text, Sep},
    {26, {P, T, T, T, Int, Int, T}, Text, Sep},
    {27, {P, Int}, Text, Sep},
    {28, {P, Int}, Text, Sep},
    {29, {P, Int}, Text, Sep},
    {30, {P}, Text, Sep},
    {31, {P, A}, Text, Sep},
    {32, {P, Int}, Text, Sep},
    {33, {P, T}, Text, Sep},
    {34, {P}, Text, Sep},
    {35, {P}, Text, Sep},
    arkCard(36),
};

constexpr bool numberedInOrder() {
  for (int i = 0; i < kCzCallCount; ++i) {
    if (kCzCalls[i].number != i + 1)
      return false;
  }
  return true;
}
static_assert(numberedInOrder());

constexpr HostDialect kCz{kCzSeparator, kCzCalls, kCzCallCount};

}  // namespace

const HostDialect& czDialect() {
  return kCz;
}

}  // namespace vantor::host
