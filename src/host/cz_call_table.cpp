/*
 * Describes each cz call as a compile-time row holding its number, field kinds, result kind and
 * ending. Small builders produce the layouts that several calls share, so those calls cannot drift
 * apart. CzHostApi passes czDialect() and a number to the engine, and its argument lists must
 * follow the field order set here.
 */
#include "host/cz_call_table.h"

namespace vantor::host {
namespace {

using namespace call_row_kinds;

// CzHostApi supplies arguments only for T, T, T and B, in that order; it passes none for the other
// kinds.
constexpr HostCallRow groupMessage(int number) {
  return {number, {P, T, T, T, B, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallRow groupVideo(int number) {
  return {number, {P, T, M, Msg, Evt, A}, Text, Sep};
}
// The flag field is Bz here but B in groupMessage, so the two are not interchangeable.
constexpr HostCallRow groupVoice(int number) {
  return {number, {P, T, M, Bz, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallRow arkCard(int number) {
  return {number, {P, T, T, T, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallRow bigImageCard(int number) {
  return {number, {P, T, T, T, T, T, T, Msg, Evt, A}, Text, Sep};
}
constexpr HostCallRow followUp(int number) {
  return {number, {P, T, T, A}, None, Sep};
}
constexpr HostCallRow buttonMessage(int number) {
  return {number, {P, T, T, Msg, Evt, A}, Text, Sep};
}

// Every cz request ends with a separator; calls 5 and 13 end with app_id.
constexpr HostCallRow kCzCalls[kCzCallCount] = {
    {1, {P, T, A}, None, Sep},
    groupMessage(2),
    groupVideo(3),
    groupVoice(4),
    multiFieldCall(5, {A}),
    arkCard(6),
    bigImageCard(7),
    bigImageCard(8),
    followUp(9),
    groupMessage(10),
    groupVideo(11),
    groupVoice(12),
    multiFieldCall(13, {A}),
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

// Runs while compiling, so a table that numberedInOrder rejects never builds. Append new rows and
// raise kCzCallCount with them.
static_assert(numberedInOrder(kCzCalls));

constexpr HostDialect kCz{kCzSeparator, kCzCalls, kCzCallCount};

}  // namespace

// The reference is to a constant with static lifetime, so callers may keep it.
const HostDialect& czDialect() {
  return kCz;
}

}  // namespace vantor::host
