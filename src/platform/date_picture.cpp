#include "platform/date_picture.h"

#include <optional>

#include "platform/gbk_bytes.h"
#include "platform/number_text.h"

namespace vantor::platform {
namespace {

// A doubled letter pads to two digits.
std::string number(int value, size_t run) {
  std::string text = formatInteger(value);
  if (run >= 2 && text.size() < 2)
    text.insert(0, 1, '0');
  return text;
}

// The year of "yyyy": four digits, also for the years before 1000.
std::string fullYear(int year) {
  std::string text = formatInteger(year);
  if (year >= 0 && text.size() < 4)
    text.insert(0, 4 - text.size(), '0');
  return text;
}

// Returns the text of a run of `count` letters `letter`, or nothing when the
// letter is no element of the picture kind.
using ElementFormatter = std::optional<std::string> (*)(const CalendarTime&, char letter,
                                                        size_t count, bool force24Hour);

std::optional<std::string> dateElement(const CalendarTime& time, char letter, size_t count, bool) {
  switch (letter) {
    case 'd':
      return count <= 2 ? std::optional(number(time.day, count)) : std::nullopt;
    case 'M':
      return count <= 2 ? std::optional(number(time.month, count)) : std::nullopt;
    case 'y':
      if (count >= 3)
        return fullYear(time.year);
      return number(time.year % 100, count);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> timeElement(const CalendarTime& time, char letter, size_t count,
                                       bool force24Hour) {
  if (count > 2)
    return std::nullopt;
  switch (letter) {
    case 'h':
      if (force24Hour)
        return number(time.hour, count);
      return number(time.hour % 12 == 0 ? 12 : time.hour % 12, count);
    case 'H':
      return number(time.hour, count);
    case 'm':
      return number(time.minute, count);
    case 's':
      return number(time.second, count);
    default:
      return std::nullopt;
  }
}

// Appends `piece` while the result stays within kMaxPictureResult; returns
// false once it no longer fits (the picture ends there, cut on a character).
bool appendWithin(std::string& result, std::string_view piece) {
  if (result.size() + piece.size() > kMaxPictureResult)
    return false;
  result.append(piece);
  return true;
}

std::string formatPicture(const CalendarTime& time, std::string_view picture,
                          ElementFormatter element, bool force24Hour) {
  std::string result;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (gbkCharLength(picture, i) == 2) {
      if (!appendWithin(result, picture.substr(i, 2)))
        break;
      i += 2;
      continue;
    }
    if (c == '\'') {
      if (i + 1 < picture.size() && picture[i + 1] == '\'') {  // '' is one quote
        if (!appendWithin(result, "'"))
          break;
        i += 2;
        continue;
      }
      // Copies up to the closing quote (or the end), characters whole; ''
      // inside gives one quote and the literal goes on.
      size_t j = i + 1;
      bool fits = true;
      while (j < picture.size() && fits) {
        if (picture[j] == '\'') {
          if (j + 1 >= picture.size() || picture[j + 1] != '\'')
            break;
          fits = appendWithin(result, "'");
          j += 2;
          continue;
        }
        const size_t length = gbkCharLength(picture, j);
        fits = appendWithin(result, picture.substr(j, length));
        j += length;
      }
      if (!fits)
        break;
      i = j + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c)
      ++run;
    const std::optional<std::string> text = element(time, c, run, force24Hour);
    if (text) {
      if (!appendWithin(result, *text))
        break;
    } else {
      // Not an element: its letters are copied, as many as fit.
      const size_t room = kMaxPictureResult - result.size();
      result.append(picture.substr(i, run < room ? run : room));
      if (run > room)
        break;
    }
    i += run;
  }
  return result;
}

}  // namespace

std::string formatDatePicture(const CalendarTime& time, std::string_view picture) {
  return formatPicture(time, picture, dateElement, false);
}

std::string formatTimePicture(const CalendarTime& time, std::string_view picture,
                              bool force24Hour) {
  return formatPicture(time, picture, timeElement, force24Hour);
}

}  // namespace vantor::platform
