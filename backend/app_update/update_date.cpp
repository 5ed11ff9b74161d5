// RFC 3339 reading with calendar checks, and the display form.
#include "app_update/update_date.h"

#include <fmt/format.h>

namespace velmor::app_update {
namespace {

// Reads exactly `count` ASCII digits. The length test comes first, so callers may ask for
// positions past the end of a short text and get nullopt. Callers ask for 2 or 4 digits, far from
// overflowing int.
std::optional<int> digits(std::string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

bool expect(std::string_view s, size_t at, char c) { return at < s.size() && s[at] == c; }

// `month` must already be 1 to 12, since it indexes the table. February has 29 days in 2024 and
// 2000, but 28 in 1900.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> update_date_text(std::string_view s) {
  // Every field up to the seconds sits at a fixed column: in "2024-03-05T09:07:02" the month is at
  // 5 and the hour at 11. The separators between them are checked afterwards.
  auto year = digits(s, 0, 4);
  auto month = digits(s, 5, 2);
  auto day = digits(s, 8, 2);
  auto hour = digits(s, 11, 2);
  auto minute = digits(s, 14, 2);
  auto second = digits(s, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!expect(s, 4, '-') || !expect(s, 7, '-') || !expect(s, 13, ':') || !expect(s, 16, ':')) {
    return std::nullopt;
  }
  if (!expect(s, 10, 'T') && !expect(s, 10, 't')) return std::nullopt;
  // The month range is tested before the day, and short-circuiting keeps days_in_month from seeing
  // a month such as 00 or 13. A leap second, written as 60, is refused.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  // The seconds end at column 19; from here on the length varies, so `at` tracks the position.
  size_t at = 19;
  std::string fraction;
  if (expect(s, at, '.')) {
    ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') fraction += s[at++];
    // A point needs one to nine digits after it, counted before trailing zeros are dropped.
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
  }
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  // ".500" has become "5" and ".000" is "0"; with no fraction given, the display form still needs
  // its one digit.
  if (fraction.empty()) fraction = "0";

  char sign = '+';
  int offset_hours = 0;
  int offset_minutes = 0;
  if (expect(s, at, 'Z') || expect(s, at, 'z')) {
    ++at;
  } else if (expect(s, at, '+') || expect(s, at, '-')) {
    sign = s[at];
    auto h = digits(s, at + 1, 2);
    auto m = digits(s, at + 4, 2);
    if (!h || !m || !expect(s, at + 3, ':') || *h > 23 || *m > 59) return std::nullopt;
    offset_hours = *h;
    offset_minutes = *m;
    at += 6;
    // "-00:00" is shown as "+00:00:00", the same as "Z".
    if (offset_hours == 0 && offset_minutes == 0) sign = '+';
  } else {
    return std::nullopt;
  }
  // Anything left after the offset, even a blank, makes the whole text invalid.
  if (at != s.size()) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02} {}:{:02}:{:02}.{} {}{:02}:{:02}:00", *year, *month, *day,
                     *hour, *minute, *second, fraction, sign, offset_hours, offset_minutes);
}

}  // namespace velmor::app_update
