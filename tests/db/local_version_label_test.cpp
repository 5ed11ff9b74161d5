// Local version numbering: which labels have a major number, and the label that follows a
// folder's labels.
#include "db/local_version_label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmor::db {
namespace {

// Checks the arithmetic of version labels on plain strings, without a database. The first table
// fixes which text before the first dot counts as a major number, the second the label that
// follows a set of labels, and the last test the highest major that lies between the two. An
// absent value has two meanings here: the label or set has no number, or no higher number exists.
TEST(LocalVersionLabelTest, MajorNumberIsSignedDecimalBeforeFirstDot) {
  struct Case {
    std::string label;
    // The range is that of a signed 64-bit integer. 9223372036854775807 is accepted, while one
    // more gives no number instead of wrapping or being cut to the maximum.
    std::optional<std::int64_t> want;
  } cases[] = {
      {"1.0.0", 1},
      {"12", 12},
      {"7.2.1", 7},
      {"0.5.0", 0},
      {"-3.0.0", -3},
      {"+4.1", 4},
      {"-0.0.0", 0},
      {"007.x", 7},
      {"3.beta.anything", 3},
      {"3.", 3},
      {"9223372036854775807.0.0", INT64_MAX},
      {"-9223372036854775808.0.0", INT64_MIN},
      {"9223372036854775808.0.0", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {".1.0", std::nullopt},
      {"beta", std::nullopt},
      {"beta.1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-.0", std::nullopt},
      {"+-1.0", std::nullopt},
      {"--1", std::nullopt},
      {" 1.0.0", std::nullopt},
      {"1 .0.0", std::nullopt},
      {"1e3.0", std::nullopt},
      {"0x10", std::nullopt},
      {"１.0.0", std::nullopt},  // a full-width digit is not a digit here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parse_major_version(c.label), c.want);
  }
}

TEST(LocalVersionLabelTest, NextLabelIsOneAboveHighestMajor) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
    // Absent when the highest major is already the largest. A set without any number still gets
    // 1.0.0.
    std::optional<std::string> want;
  } cases[] = {
      {"no labels", {}, "1.0.0"},
      {"skips labels without a number", {"1.0.0", "2.0.0", "beta"}, "3.0.0"},
      {"ignores minor and patch", {"7.2.1", "0.5.0"}, "8.0.0"},
      {"order does not matter", {"3.0.0", "10.0.0", "9.9.9"}, "11.0.0"},
      {"only a label without number", {"beta.1"}, "1.0.0"},
      {"negative major", {"-3.0.0"}, "-2.0.0"},
      {"negative to zero", {"-1.0.0", "x"}, "0.0.0"},
      {"signed labels", {"+4.0.0", "-9.0.0"}, "5.0.0"},
      {"just below the largest", {"9223372036854775806.0.0"}, "9223372036854775807.0.0"},
      {"largest major leaves no label", {"1.0.0", "9223372036854775807.0.0"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Majors compare as numbers: 10 beats 9 and 3, giving 11.0.0, where a text comparison would
    // pick 9.9.9. Negative ones count too, so -1 leads to 0.0.0.
    EXPECT_EQ(next_local_version_label(c.labels), c.want);
  }
}

TEST(LocalVersionLabelTest, HighestMajorIsAbsentWhenNoLabelHasOne) {
  const std::vector<std::string> none = {"beta", "", "rc.1"};
  EXPECT_EQ(highest_major_version(none), std::nullopt);
  // The highest of -5 and -2 is -2. A search that started from zero would wrongly report 0.
  const std::vector<std::string> mixed = {"beta", "-5.0", "-2.1"};
  EXPECT_EQ(highest_major_version(mixed), -2);
}

}  // namespace
}  // namespace velmor::db
