// The built-in two-level tag vocabulary: 12 primary categories, each followed by its 8 secondary
// categories. The database stores only the slugs, so display names can change without a data
// migration.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::records {

struct SkillTagDefinition {
  std::string_view slug;
  // The slug of the primary category; absent for a primary.
  std::optional<std::string_view> parent;
  // 1 = primary category, 2 = secondary category.
  std::uint8_t level = 1;

  bool operator==(const SkillTagDefinition&) const = default;
};

inline constexpr std::size_t kSkillTagCount = 108;

// The vocabulary in its fixed order: rows 0, 9, 18, ... 99 are the primaries, and each is
// immediately followed by its secondaries.
extern const std::array<SkillTagDefinition, kSkillTagCount> SKILL_TAG_DEFINITIONS;

// The row whose slug equals `slug` byte for byte (case and blanks count), or nullptr.
const SkillTagDefinition* find_skill_tag(std::string_view slug);

}  // namespace velmor::records
