/*
 * Writes an instant as whole seconds followed by three digits of milliseconds, then fits the text
 * to the requested width.
 */
#include "services/time_stamp.h"

#include "platform/number_text.h"
#include "services/text_pad.h"

namespace vantor::services {

std::string unixTimeStampAt(std::chrono::system_clock::time_point instant, bool tenDigits) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const int64_t sinceEpoch = duration_cast<milliseconds>(instant.time_since_epoch()).count();
  // Rounds toward the past, where plain division would round toward zero: -1 ms gives second -1
  // and 999 ms, so millis stays within 0 to 999.
  const int64_t wholeSeconds = sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000;
  const int64_t millis = sinceEpoch - wholeSeconds * 1000;
  // Without the padding, 7 ms after second 1700000000 would give 17000000007 instead of
  // 1700000000007.
  std::string stamp =
      platform::formatInteger(wholeSeconds) + padLeftZeros(platform::formatInteger(millis), 3);
  // The seconds stay 10 digits until the year 2286; only the short form is cut.
  const size_t width = tenDigits ? 10 : 13;
  if (tenDigits && stamp.size() > width)
    stamp.resize(width);
  if (stamp.size() < width)
    stamp.append(width - stamp.size(), '0');
  return stamp;
}

std::string unixTimeStamp(bool tenDigits) {
  return unixTimeStampAt(std::chrono::system_clock::now(), tenDigits);
}

}  // namespace vantor::services
