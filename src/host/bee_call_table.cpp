/*
 * Describes the Bee host's calls as compile-time rows: a number, the kinds of the arguments and
 * the kind of the reply. BeeHostApi names a row by its number and passes values for the T, B and
 * integer kinds in row order; P, Msg and Evt have no counterpart in its argument lists.
 */
#include "host/bee_call_table.h"

namespace vantor::host {
namespace {

using namespace call_row_kinds;

// Rows 2 and 3 take the same arguments but give None, so they are written out instead of using
// this shape.
constexpr HostCallRow groupMessage(int number) {
  return {number, {P, T, T, T, B, Msg, Evt}, Text, Sep};
}
constexpr HostCallRow groupMedia(int number) {
  return {number, {P, T, T, B, Msg, Evt}, Text, Sep};
}
constexpr HostCallRow arkCard(int number) {
  return {number, {P, T, T, T, Msg, Evt}, Text, Sep};
}
constexpr HostCallRow bigImageCard(int number) {
  return {number, {P, T, T, T, T, T, T, Msg, Evt}, Text, Sep};
}
constexpr HostCallRow buttonMessage(int number) {
  return {number, {P, T, T, Msg, Evt}, Text, Sep};
}

// Where BeeHostApi takes a plain int32_t the row says Int; where it takes an OptionalInt the row
// says Int0 or IntM1.
constexpr HostCallRow kBeeCalls[kBeeCallCount] = {
    {1, {P, T}, None, Sep},
    {2, {P, T, T, T, B, Msg, Evt}, None, Sep},
    {3, {P, T, T, T, B, Msg, Evt}, None, Sep},
    {4, {P}, None},
    {5, {P, T}, Record},
    {6, {P, T}, Text},
    {7, {P, T}, Record},
    {8, {P, T, T, Int, Int, Int, Int, Int0}, Ok},
    {9, {P, T}, Text},
    {10, {P, T, T}, Record},
    {11, {P, T, T, IntM1, IntM1}, Ok},
    {12, {P, T}, Ok},
    {13, {P, T, T, Int0, B}, Ok},
    {14, {P, T}, Text},
    {15, {P, T, T, IntM1, B}, Text},
    {16, {P, T, T, T, IntM1, T}, None},
    {17, {P, T, T}, Ok},
    {18, {P, T, T}, Ok},
    {19, {P, T, T}, Ok},
    {20, {P, T, T, T}, Ok},
    {21, {P, T, T}, None},
    {22, {P, T, T, T}, None},
    {23, {P, T, T, T}, None},
    {24, {P, T, T, B}, None},
    {25, {P, T, T, T, T, Msg, Evt}, Text, Sep},
    {26, {P, T, T, T, T, T, Msg, Evt}, Text, Sep},
    {27, {P, T, T, Msg, Evt}, Text, Sep},
    {28, {P, T, T, T, T, T, T, Msg, Evt}, Text, Sep},
    {29, {P, T, T, Int}, None},
    {30, {P, T, Int}, None},
    {31, {}, Text},
    {32, {P}, Record},
    groupMessage(33),
    groupMessage(34),
    groupMedia(35),
    groupMedia(36),
    {37, {P}, Record},
    multiFieldCall(38),
    arkCard(39),
    {40, {P, T}, Text},
    bigImageCard(41),
    bigImageCard(42),
    bigImageCard(43),
    bigImageCard(44),
    {45, {T}, Text, Sep},
    {46, {P, T, Int}, Text, Sep},
    multiFieldCall(47),
    {48, {}, Text},
    {49, {P, T, Int0}, Text},
    {50, {P, T, Int0}, Text},
    {51, {P, T, T}, None},
    groupMessage(52),
    groupMedia(53),
    groupMedia(54),
    multiFieldCall(55),
    arkCard(56),
    bigImageCard(57),
    bigImageCard(58),
    {59, {P, T, T}, None},
    groupMessage(60),
    {61, {P, T, T, T, T}, None},
    {62, {P, T, T, T, T}, None},
    {63, {P, T, T, T, T}, Text},
    {64, {P, Int0}, Text},
    buttonMessage(65),
    buttonMessage(66),
};

// Too many rows fail against the fixed array size, but a missing one would only leave a
// value-initialized entry at the end, so the numbering is checked at compile time too.
static_assert(numberedInOrder(kBeeCalls));

constexpr HostDialect kBee{kBeeSeparator, kBeeCalls, kBeeCallCount};

}  // namespace

// The reference stays valid for the whole run: the table has static storage.
const HostDialect& beeDialect() {
  return kBee;
}

}  // namespace vantor::host
