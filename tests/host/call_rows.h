// Test-side transcription of the host call tables and a builder of the
// requests they describe, independent of the production tables.
//
// A row is written in the notation of the call tables: P, T, T?, int, i-1,
// i0, B, B?, Bz, Bz?, M, C, A, msg_id, event_id, 21xT?, and ";" for a final
// separator; "as N" repeats row N's fields. Each row also holds the call made
// through the binding with the arguments of one Samples set, so that the
// method's parameter order is checked against the row.
#ifndef VANTOR_TESTS_HOST_CALL_ROWS_H_
#define VANTOR_TESTS_HOST_CALL_ROWS_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/host_call_table.h"

namespace vantor::host::testing {

// The argument values of one run over every row: the k-th text argument of a
// call is text(k), the k-th integer integer(k), the k-th media media(k).
class Samples {
 public:
  Samples(bool activeMessage, bool flags, int sign);

  std::string_view text(int k) const { return texts_[k]; }
  int32_t integer(int k) const { return sign_ * (100 + k); }
  std::string_view media(int k) const { return media_[k]; }
  // Texts first .. first + 20, for the twenty-one texts of the multi-field calls.
  MultiFieldTexts texts21(int first) const;

  bool active() const { return activeMessage_; }
  bool flag() const { return flags_; }

 private:
  bool activeMessage_;
  bool flags_;
  int sign_;
  std::array<std::string, 40> texts_;
  std::array<std::string, 4> media_;
};

// What a method gave back, written so that every reply kind compares as text.
inline constexpr std::string_view kNoResult = "<none>";
inline constexpr std::string_view kTrueResult = "<true>";
inline constexpr std::string_view kFalseResult = "<false>";

template <typename Call>
std::string observe(Call&& call) {
  using Result = decltype(call());
  if constexpr (std::is_void_v<Result>) {
    call();
    return std::string(kNoResult);
  } else if constexpr (std::is_same_v<Result, bool>) {
    return std::string(call() ? kTrueResult : kFalseResult);
  } else {
    return call();
  }
}

struct CallRow {
  int number;
  std::string_view fields;
  char reply;  // 'n' none, 't' text, 'o' ok, 'r' record
  std::function<std::string(const std::string& robotKey, const Samples& samples)> invoke;
};

// The key values every row run uses.
inline constexpr std::string_view kPluginId = "p1";
inline constexpr std::string_view kMsgId = "m1";
inline constexpr std::string_view kEventId = "e1";
inline constexpr std::string_view kAppId = "a1";

// Marks the place of a media block's address in an expected request.
inline constexpr std::string_view kAnyAddress = "<address>";

// Returns the fields of the request that `row` describes for `samples`,
// fields[0] being the call number. `rows` resolves "as N".
std::vector<std::string> expectedFields(const std::vector<CallRow>& rows, const CallRow& row,
                                        const Samples& samples);

// Returns the index of the media address field, or 0 when the row has none.
size_t mediaFieldIndex(const std::vector<CallRow>& rows, const CallRow& row);

// Returns what `row` should give back for the reply text `reply`.
std::string expectedResult(const CallRow& row, std::string_view reply);

}  // namespace vantor::host::testing

#endif  // VANTOR_TESTS_HOST_CALL_ROWS_H_
