// The program's own time texts.
#include "records/rfc3339.h"

#include <gtest/gtest.h>

#include <regex>

namespace velmor::records {
namespace {

using std::chrono::nanoseconds;

// Builds time points from seconds and nanoseconds since the epoch and compares their texts with
// literal ones; the current time is checked by its shape alone, as its value can't be known
// beforehand.
SystemNanoseconds at(long long seconds, long long nanos) {
  return SystemNanoseconds(nanoseconds(seconds * 1'000'000'000LL + nanos));
}

TEST(Rfc3339Test, ShowsTheFractionOnlyAsFarAsNeeded) {
  constexpr long long kMay = 1714558830;  // 2024-05-01T10:20:30Z
  // The fraction grows in groups of three digits: 120 ms gives .120 and 1000 ns gives .000001. One
  // millisecond before the epoch must round down to second 59 of 1969 with .999, not show a
  // negative fraction.
  struct Case {
    SystemNanoseconds time;
    std::string want;
  } cases[] = {
      {at(kMay, 0), "2024-05-01T10:20:30+00:00"},
      {at(kMay, 500'000'000), "2024-05-01T10:20:30.500+00:00"},
      {at(kMay, 120'000'000), "2024-05-01T10:20:30.120+00:00"},
      {at(kMay, 123'456'000), "2024-05-01T10:20:30.123456+00:00"},
      {at(kMay, 1'000), "2024-05-01T10:20:30.000001+00:00"},
      {at(kMay, 1), "2024-05-01T10:20:30.000000001+00:00"},
      {at(kMay, 999'999'999), "2024-05-01T10:20:30.999999999+00:00"},
      {at(951868799, 0), "2000-02-29T23:59:59+00:00"},
      {at(0, 0), "1970-01-01T00:00:00+00:00"},
      {at(0, -1'000'000), "1969-12-31T23:59:59.999+00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(format_rfc3339(c.time), c.want);
  }
}

TEST(Rfc3339Test, NowHasTheProgramsForm) {
  const std::string now = now_rfc3339();
  EXPECT_TRUE(std::regex_match(
      now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << now;
}

}  // namespace
}  // namespace velmor::records
