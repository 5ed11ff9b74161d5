// Strict semantic versions and their precedence.
#include "app_update/semver.h"

#include <gtest/gtest.h>

namespace velmor::app_update {
namespace {

TEST(SemverTest, ParsesStrictVersionsOnly) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"0.6.6", true},
      {"1.0.0-alpha", true},
      {"1.0.0-alpha.1", true},
      {"1.0.0-0.3.7", true},
      {"1.0.0-x.7.z.92", true},
      {"1.0.0+20130313144700", true},
      {"1.0.0-beta+exp.sha.5114f85", true},
      {"1.0.0-alpha-a.b-c", true},
      {"1.0", false},
      {"1.0.0.0", false},
      {"01.0.0", false},
      {"1.00.0", false},
      {"1.0.0-01", false},
      {"1.0.0-", false},
      {"1.0.0+", false},
      {"1.0.0-a..b", false},
      {"1.0.0-a_b", false},
      {"v1.0.0", false},
      {" 1.0.0", false},
      {"1.0.0/..", false},
      {"", false},
      {"a.b.c", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = parse_semver(c.text);
    EXPECT_EQ(v.has_value(), c.valid);
    if (v) {
      EXPECT_EQ(v->text(), c.text);
    }
  }
}

TEST(SemverTest, OrdersByPrecedence) {
  // semver.org's example chain, each lower than the next.
  const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                         "1.0.1",        "1.1.0",         "1.10.0",           "2.0.0"};
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    SCOPED_TRACE(std::string(chain[i]) + " < " + chain[i + 1]);
    const auto a = parse_semver(chain[i]);
    const auto b = parse_semver(chain[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_LT(compare_precedence(*a, *b), 0);
    EXPECT_GT(compare_precedence(*b, *a), 0);
  }
}

TEST(SemverTest, BuildMetadataDoesNotCount) {
  const auto a = parse_semver("1.2.3+build.1");
  const auto b = parse_semver("1.2.3+build.2");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(compare_precedence(*a, *b), 0);
}

}  // namespace
}  // namespace velmor::app_update
