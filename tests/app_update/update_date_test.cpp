// The release date's display form.
#include "app_update/update_date.h"

#include <gtest/gtest.h>

namespace velmor::app_update {
namespace {

TEST(UpdateDateTest, WritesTheUpdaterForm) {
  const struct {
    const char* input;
    const char* want;
  } cases[] = {
      {"2024-03-05T19:25:57Z", "2024-03-05 19:25:57.0 +00:00:00"},
      {"2024-03-05T09:07:02Z", "2024-03-05 9:07:02.0 +00:00:00"},
      {"2024-03-05T00:00:00z", "2024-03-05 0:00:00.0 +00:00:00"},
      {"2024-03-05t09:07:02.500Z", "2024-03-05 9:07:02.5 +00:00:00"},
      {"2024-03-05T09:07:02.123456789+08:00", "2024-03-05 9:07:02.123456789 +08:00:00"},
      {"2024-03-05T09:07:02.000-05:30", "2024-03-05 9:07:02.0 -05:30:00"},
      {"2024-03-05T09:07:02-00:00", "2024-03-05 9:07:02.0 +00:00:00"},
      {"2024-02-29T12:00:00Z", "2024-02-29 12:00:00.0 +00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(update_date_text(c.input), std::optional<std::string>(c.want));
  }
}

TEST(UpdateDateTest, RefusesWhatIsNoRfc3339DateTime) {
  const char* cases[] = {"",
                         "2024-03-05",
                         "2024-03-05 09:07:02Z",
                         "2024-03-05T09:07:02",
                         "2024-03-05T09:07Z",
                         "2023-02-29T12:00:00Z",
                         "2024-13-01T12:00:00Z",
                         "2024-04-31T12:00:00Z",
                         "2024-03-05T24:00:00Z",
                         "2024-03-05T09:60:00Z",
                         "2024-03-05T09:07:02.Z",
                         "2024-03-05T09:07:02.1234567890Z",
                         "2024-03-05T09:07:02+0800",
                         "2024-03-05T09:07:02Zjunk"};
  for (const char* input : cases) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(update_date_text(input).has_value());
  }
}

}  // namespace
}  // namespace velmor::app_update
