/*
 * Converts a calendar time to its marked text and back. Writing drops zero parts from the end.
 * Reading first folds full-width characters to ASCII, then moves one cursor through the six parts
 * in fixed order, a number and then its mark, and checks the ranges once at the end. A part that
 * is absent reads as 0, which is a valid hour, minute or second but makes the month or day
 * invalid.
 */
#include "core/record_time.h"

#include "platform/ascii.h"
#include "platform/gbk_bytes.h"
#include "platform/number_text.h"

namespace vantor::core {
namespace {

constexpr std::string_view kYearMark = "年";
constexpr std::string_view kMonthMark = "月";
constexpr std::string_view kDayMark = "日";
constexpr std::string_view kHourMark = "时";
constexpr std::string_view kMinuteMark = "分";
constexpr std::string_view kSecondMark = "秒";
constexpr std::string_view kSeparators = "-./:";

// GBK's full-width forms of the ASCII characters 0x21-0x7E are the row A3,
// and its full-width blank is A1A1.
constexpr unsigned char kFullWidthRow = 0xA3;
constexpr unsigned char kFullWidthFirst = 0xA1;
constexpr unsigned char kFullWidthLast = 0xFE;
constexpr unsigned char kFullWidthBlankRow = 0xA1;
constexpr unsigned char kFullWidthBlankByte = 0xA1;

// Returns `text` with its full-width forms turned into ASCII; every other
// character is kept whole, so the result still splits into GBK characters.
std::string toHalfWidth(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Stepping by whole characters keeps the second byte of one character from being taken for the
    // first byte of the next.
    const size_t length = platform::gbkCharLength(text, i);
    if (length == 2) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (lead == kFullWidthRow && trail >= kFullWidthFirst && trail <= kFullWidthLast) {
        // The row runs parallel to ASCII: the bytes A3 B1 give B1 - A1 + 21 = 31 in hexadecimal,
        // the digit 1.
        result.push_back(static_cast<char>(trail - kFullWidthFirst + 0x21));
      } else if (lead == kFullWidthBlankRow && trail == kFullWidthBlankByte) {
        result.push_back(' ');
      } else {
        result.append(text.substr(i, 2));
      }
    } else {
      result.push_back(text[i]);
    }
    i += length;
  }
  return result;
}

// Reads the parts in order. `position` always stands at the start of a
// character: it moves over ASCII digits and separators and over whole marks.
class RecordTimeReader {
 public:
  explicit RecordTimeReader(std::string_view text) : text_(text) {}

  // Without a digit at the cursor this returns 0 and does not move. The digit limit rules out
  // overflow and also splits unseparated text: 20250608 reads as 2025, 6 and 8.
  int number(size_t maxDigits) {
    int value = 0;
    for (size_t digits = 0;
         digits < maxDigits && position_ < text_.size() && platform::isAsciiDigit(text_[position_]);
         ++digits, ++position_) {
      value = value * 10 + (text_[position_] - '0');
    }
    return value;
  }

  // Skips `mark`, or one separator, or (with `blankToo`) one blank.
  void skip(std::string_view mark, bool blankToo = false) {
    // Nothing matching is no error: the cursor stays, and a stray character is caught later by
    // endsHere.
    if (text_.substr(position_).starts_with(mark)) {
      position_ += mark.size();
    } else if (position_ < text_.size() &&
               (kSeparators.find(text_[position_]) != std::string_view::npos ||
                (blankToo && text_[position_] == ' '))) {
      ++position_;
    }
  }

  // Also consumes an optional seconds mark, so it moves the cursor. Text left after that makes the
  // whole time unreadable.
  bool endsHere() {
    if (text_.substr(position_).starts_with(kSecondMark)) {
      position_ += kSecondMark.size();
    }
    return position_ == text_.size();
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, because it indexes the table.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The month is tested before daysInMonth is called, and the short-circuit keeps a bad month from
// indexing outside its table.
bool isValid(const platform::CalendarTime& time) {
  return time.year >= 100 && time.year <= 9999 && time.month >= 1 && time.month <= 12 &&
         time.day >= 1 && time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 &&
         time.hour < 24 && time.minute >= 0 && time.minute < 60 && time.second >= 0 &&
         time.second < 60;
}

}  // namespace

std::string formatRecordTime(const platform::CalendarTime& time) {
  using platform::formatInteger;
  std::string text = formatInteger(time.year);
  text.append(kYearMark).append(formatInteger(time.month)).append(kMonthMark);
  text.append(formatInteger(time.day)).append(kDayMark);
  // The last part that is not zero decides how much is written, and zeros before it must stay.
  // 10:00:05 becomes 10时0分5秒; written as 10时5秒 it would read back as 10:05:00.
  if (time.second != 0) {
    text.append(formatInteger(time.hour)).append(kHourMark);
    text.append(formatInteger(time.minute)).append(kMinuteMark);
    text.append(formatInteger(time.second)).append(kSecondMark);
  } else if (time.minute != 0) {
    text.append(formatInteger(time.hour)).append(kHourMark);
    text.append(formatInteger(time.minute)).append(kMinuteMark);
  } else if (time.hour != 0) {
    text.append(formatInteger(time.hour)).append(kHourMark);
  }
  return text;
}

platform::CalendarTime parseRecordTime(std::string_view text) {
  const std::string halfWidth = toHalfWidth(text);
  RecordTimeReader reader(halfWidth);
  platform::CalendarTime time;
  time.year = reader.number(4);
  reader.skip(kYearMark);
  time.month = reader.number(2);
  reader.skip(kMonthMark);
  time.day = reader.number(2);
  // Only here may a blank stand in for the mark, as in 2025-6-8 10:05. One call takes the mark or
  // the blank, not both.
  reader.skip(kDayMark, true);
  time.hour = reader.number(2);
  reader.skip(kHourMark);
  time.minute = reader.number(2);
  reader.skip(kMinuteMark);
  time.second = reader.number(2);
  time.millisecond = 0;
  if (!reader.endsHere() || !isValid(time)) {
    return kUnreadableRecordTime;
  }
  return time;
}

}  // namespace vantor::core
