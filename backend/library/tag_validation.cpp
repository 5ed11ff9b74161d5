// The tagging rules.
#include "library/tag_validation.h"

#include <fmt/format.h>

#include <string_view>
#include <unordered_set>
#include <vector>

#include "library/messages.h"
#include "records/tag_vocabulary.h"

namespace velmor::library {

// Checks a tag list in two stages: a loop refuses repeated or unknown slugs and sorts the rest by
// level, then the two groups are checked for size and parentage.
Result<void> validate_skill_tags(std::span<const std::string> tags) {
  std::unordered_set<std::string_view> seen;
  std::vector<const records::SkillTagDefinition*> primaries;
  std::vector<const records::SkillTagDefinition*> secondaries;
  for (const std::string& tag : tags) {
    // Runs before the vocabulary lookup, yet an unknown slug listed twice still fails as unknown,
    // at its first place. The set's views point into the caller's strings.
    if (!seen.insert(tag).second) return fail(fmt::format(msg::kTagDuplicate, tag));
    const records::SkillTagDefinition* definition = records::find_skill_tag(tag);
    if (definition == nullptr) return fail(fmt::format(msg::kTagUnknown, tag));
    (definition->level == 1 ? primaries : secondaries).push_back(definition);
  }
  if (primaries.size() > kMaxPrimaryTags) {
    return fail(fmt::format(msg::kTooManyPrimaryTags, kMaxPrimaryTags));
  }
  if (secondaries.size() > kMaxSecondaryTags) {
    return fail(fmt::format(msg::kTooManySecondaryTags, kMaxSecondaryTags));
  }
  if (!secondaries.empty() && primaries.empty()) {
    return fail(std::string(msg::kSecondaryWithoutPrimary));
  }
  for (const records::SkillTagDefinition* secondary : secondaries) {
    // front() exists and is the sole primary here, since the checks above refused both none and
    // more than one.
    if (secondary->parent != primaries.front()->slug) {
      return fail(fmt::format(msg::kSecondaryUnderOtherPrimary, secondary->slug));
    }
  }
  return {};
}

}  // namespace velmor::library
