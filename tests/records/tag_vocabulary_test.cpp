// The built-in tag vocabulary: its fixed layout and the exact slug lookup.
#include "records/tag_vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmor::records {
namespace {

// Pins the table's layout by index and its lookup by slug. Rows come in groups of nine, a primary
// and then its eight secondaries, so a row's number gives its group and place. Further tests check
// the spelling and uniqueness of the slugs, and that the lookup returns the table's own row or
// null.
bool is_slug_text(std::string_view slug) {
  // The empty check must come first, since front and back have no meaning on empty text.
  if (slug.empty() || slug.front() == '-' || slug.back() == '-') return false;
  // Starts as a character that is no hyphen, so the first letter can't count as part of a double
  // hyphen.
  char previous = 0;
  for (char c : slug) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed || (c == '-' && previous == '-')) return false;
    previous = c;
  }
  return true;
}

TEST(TagVocabularyTest, TwelvePrimariesEachFollowedByEightOfTheirSecondaries) {
  const std::vector<std::string_view> primaries = {
      "ai-agent",      "business-operations", "content-creation",
      "data-analysis", "design-media",        "development",
      "education",     "it-ops-security",     "knowledge-management",
      "life-services", "office-productivity", "industry-professional"};
  // Twelve groups of nine rows make 108. The test stops here on another size, because the indexes
  // below would run past the end of a shorter table.
  ASSERT_EQ(SKILL_TAG_DEFINITIONS.size(), 108u);
  for (std::size_t group = 0; group < primaries.size(); ++group) {
    SCOPED_TRACE(primaries[group]);
    // Group 3, data-analysis, has its primary at row 27 and its secondaries at rows 28 to 35.
    const SkillTagDefinition& primary = SKILL_TAG_DEFINITIONS[group * 9];
    EXPECT_EQ(primary.slug, primaries[group]);
    EXPECT_EQ(primary.level, 1);
    EXPECT_FALSE(primary.parent.has_value());
    for (std::size_t i = 1; i <= 8; ++i) {
      const SkillTagDefinition& secondary = SKILL_TAG_DEFINITIONS[group * 9 + i];
      SCOPED_TRACE(secondary.slug);
      EXPECT_EQ(secondary.level, 2);
      EXPECT_EQ(secondary.parent, std::optional<std::string_view>(primaries[group]));
    }
  }
}

TEST(TagVocabularyTest, SecondariesStandAtTheirPlaceInTheirGroup) {
  // The layout test looks at level and parent alone, so two secondaries swapped within a group
  // would pass it. These rows pin some places: 47 is 5 * 9 + 2, the second secondary of
  // development.
  struct Case {
    std::size_t row;
    std::string_view slug;
  } cases[] = {
      {1, "agent-framework"},
      {8, "tool-calling"},
      {10, "sales-assistant"},
      {38, "image-editing"},
      {47, "code-review"},
      {48, "bug-fix"},
      {73, "kb-qa"},
      {80, "long-document-reading"},
      {87, "entertainment-recommendation"},
      {107, "risk-management"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slug);
    EXPECT_EQ(SKILL_TAG_DEFINITIONS[c.row].slug, c.slug);
  }
}

TEST(TagVocabularyTest, SlugsAreUniqueLowerCaseWordsJoinedByHyphens) {
  std::set<std::string_view> seen;
  for (const SkillTagDefinition& row : SKILL_TAG_DEFINITIONS) {
    SCOPED_TRACE(row.slug);
    EXPECT_TRUE(is_slug_text(row.slug));
    EXPECT_TRUE(seen.insert(row.slug).second);
  }
}

TEST(TagVocabularyTest, EveryRowIsFoundByItsExactSlug) {
  for (const SkillTagDefinition& row : SKILL_TAG_DEFINITIONS) {
    SCOPED_TRACE(row.slug);
    // Owned copy: the lookup must compare text, not the table's own pointers.
    const std::string slug(row.slug);
    // Compares addresses, so the lookup must return the table's row itself and not an equal copy.
    EXPECT_EQ(find_skill_tag(slug), &row);
  }
}

TEST(TagVocabularyTest, LookupIsExactAndCaseSensitive) {
  for (std::string_view slug : {"AI-Agent", "ai-agent ", " ai-agent", "ai_agent", "ai-agen", "",
                                "Development", "code-review\n"}) {
    SCOPED_TRACE(std::string(slug));
    EXPECT_EQ(find_skill_tag(slug), nullptr);
  }
}

}  // namespace
}  // namespace velmor::records
