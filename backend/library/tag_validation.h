// The tagging rules every writer of a library skill's tags checks before storing them: known
// slugs only, no repeats, at most one primary category and at most three secondaries, all of
// them belonging to that primary.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "base/result.h"

namespace velmor::library {

inline constexpr std::size_t kMaxPrimaryTags = 1;
inline constexpr std::size_t kMaxSecondaryTags = 3;

// Accepts or refuses `tags`; pure. Read in list order, the first repeated slug fails with
// "标签重复: {}" and the first slug the vocabulary does not know (exact, case-sensitive) with
// "未知标签: {}". Then, over the whole list and in this order: "一级标签最多选择 {} 个" (1),
// "二级标签最多选择 {} 个" (3), "选择二级标签前必须先选择其一级分类", and
// "标签 {} 不属于所选一级分类" for the first secondary of another primary. The order of the
// tags does not matter for acceptance; an empty list is accepted.
Result<void> validate_skill_tags(std::span<const std::string> tags);

}  // namespace velmor::library
