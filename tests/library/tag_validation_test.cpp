// The tagging rules: which lists pass, and which text refuses the others.
#include "library/tag_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::library {
namespace {

// An empty want_error stands for success, so the table has a single expectation column and each
// refusal must have a text.
struct Case {
  const char* name;
  std::vector<std::string> tags;
  std::string want_error;  // empty: accepted
};

TEST(TagValidationTest, AcceptsOrRefusesWithTheRuleThatBreaks) {
  // The rows also fix which rule wins when several are broken. A repeated primary is a duplicate,
  // not two primaries. Two primaries win over both four secondaries and foreign ones, and four
  // secondaries win over a missing primary. Unknown and repeated tags are found from left to
  // right, so in development, x, development the x is reported first.
  const Case cases[] = {
      {"empty list", {}, ""},
      {"primary alone", {"development"}, ""},
      {"primary with three of its secondaries",
       {"development", "code-review", "bug-fix", "git-assistant"},
       ""},
      {"secondaries before their primary",
       {"git-assistant", "code-review", "development", "bug-fix"},
       ""},
      {"last group's primary and secondary", {"risk-management", "industry-professional"}, ""},
      {"repeated primary", {"ai-agent", "ai-agent"}, "标签重复: ai-agent"},
      {"repeated secondary after its primary",
       {"development", "bug-fix", "bug-fix"},
       "标签重复: bug-fix"},
      {"unknown slug", {"development", "not-a-tag"}, "未知标签: not-a-tag"},
      {"unknown slug repeated fails as unknown", {"nope", "nope"}, "未知标签: nope"},
      {"other letter case is unknown", {"AI-Agent"}, "未知标签: AI-Agent"},
      {"trailing blank is unknown", {"ai-agent "}, "未知标签: ai-agent "},
      {"empty text is unknown", {""}, "未知标签: "},
      {"unknown stops before a later duplicate",
       {"development", "x", "development"},
       "未知标签: x"},
      {"two primaries", {"development", "education"}, "一级标签最多选择 1 个"},
      {"two primaries outrank wrong secondaries",
       {"development", "education", "kb-qa", "log-analysis", "exam-prep", "bug-fix"},
       "一级标签最多选择 1 个"},
      {"four secondaries",
       {"development", "code-review", "bug-fix", "git-assistant", "backend-dev"},
       "二级标签最多选择 3 个"},
      {"four secondaries outrank a missing primary",
       {"code-review", "bug-fix", "git-assistant", "backend-dev"},
       "二级标签最多选择 3 个"},
      {"secondary without primary", {"code-review"}, "选择二级标签前必须先选择其一级分类"},
      {"secondary of another primary",
       {"development", "image-editing"},
       "标签 image-editing 不属于所选一级分类"},
      {"first foreign secondary is named",
       {"code-review", "kb-qa", "development", "exam-prep"},
       "标签 kb-qa 不属于所选一级分类"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<void> got = validate_skill_tags(c.tags);
    if (c.want_error.empty()) {
      EXPECT_TRUE(got) << got.error().text;
    } else {
      ASSERT_FALSE(got);
      // The full text is compared, including the tag it names. For code-review, kb-qa,
      // development, exam-prep that is kb-qa: code-review belongs to development although it
      // stands before it, and exam-prep comes later.
      EXPECT_EQ(got.error().text, c.want_error);
    }
  }
}

}  // namespace
}  // namespace velmor::library
