// The tag vocabulary table and its slug index. The rows are generated from the twelve category
// groups at compile time, so a secondary's parent and level cannot drift from its group.
#include "records/tag_vocabulary.h"

#include <unordered_map>

namespace velmor::records {
namespace {

// Expands a compact table of groups into one flat row array at compile time and answers slug
// lookups through a hash index. Each group yields its primary row followed by its secondary rows,
// so a row's position follows from the order of the groups. The index is filled from the finished
// array on the first lookup and holds pointers into it rather than copies. Those pointers stay
// valid because the array has static storage and is constant.
constexpr std::size_t kSecondariesPerPrimary = 8;

// A ninth secondary would not compile, but a missing one would: the array fills up with an empty
// view, which becomes a row with an empty slug.
struct TagGroup {
  std::string_view primary;
  std::array<std::string_view, kSecondariesPerPrimary> secondaries;
};

// Group and slug order here is the public row order. Group g starts at row 9 * g, so "development"
// (g = 5) is row 45 and its second secondary, "code-review", is row 47.
constexpr std::array<TagGroup, 12> kTagGroups{{
    {"ai-agent",
     {"agent-framework", "task-automation", "multi-agent-collab", "workflow-orchestration",
      "prompt-optimization", "context-management", "memory-augmentation", "tool-calling"}},
    {"business-operations",
     {"sales-assistant", "customer-service", "crm-management", "growth-analytics",
      "ecommerce-operations", "project-management", "sop-generation", "user-operations"}},
    {"content-creation",
     {"article-writing", "marketing-copy", "self-media", "short-video-script", "seo-optimization",
      "topic-planning", "title-generation", "content-rewrite"}},
    {"data-analysis",
     {"data-cleaning", "data-visualization", "report-generation", "data-insight", "web-scraping",
      "competitor-analysis", "user-analysis", "metrics-monitoring"}},
    {"design-media",
     {"image-generation", "image-editing", "poster-design", "video-processing", "audio-processing",
      "brand-design", "visual-assets", "ui-design"}},
    {"development",
     {"code-generation", "code-review", "bug-fix", "test-generation", "frontend-dev", "backend-dev",
      "script-tools", "git-assistant"}},
    {"education",
     {"learning-tutor", "language-learning", "course-design", "question-generation", "exam-prep",
      "homework-grading", "teaching-assistant", "knowledge-explanation"}},
    {"it-ops-security",
     {"log-analysis", "monitoring-alert", "server-ops", "security-scan", "permission-check",
      "troubleshooting", "config-generation", "devops"}},
    {"knowledge-management",
     {"kb-qa", "material-organization", "information-retrieval", "summarization",
      "note-organization", "knowledge-archive", "doc-qa", "long-document-reading"}},
    {"life-services",
     {"travel-planning", "health-management", "personal-planning", "purchase-decision",
      "local-life", "entertainment-recommendation", "family-assistant", "habit-productivity"}},
    {"office-productivity",
     {"document-processing", "spreadsheet-processing", "ppt-generation", "meeting-minutes",
      "daily-weekly-report", "email-processing", "pdf-processing", "process-automation"}},
    {"industry-professional",
     {"financial-analysis", "legal-compliance", "healthcare", "academic-research", "finance-tax",
      "government-affairs", "industry-research", "risk-management"}},
}};

// 12 * (1 + 8) = 108. Adding a group without raising the count in the header stops the build here,
// before the row builder could write past its array.
static_assert(kTagGroups.size() * (1 + kSecondariesPerPrimary) == kSkillTagCount);

constexpr std::array<SkillTagDefinition, kSkillTagCount> build_definitions() {
  std::array<SkillTagDefinition, kSkillTagCount> rows{};
  std::size_t next = 0;
  for (const TagGroup& group : kTagGroups) {
    rows[next++] = SkillTagDefinition{group.primary, std::nullopt, 1};
    for (std::string_view secondary : group.secondaries) {
      // The parent is the same view as the primary row's slug, so the two texts cannot differ.
      rows[next++] = SkillTagDefinition{secondary, group.primary, 2};
    }
  }
  return rows;
}

using SlugIndex = std::unordered_map<std::string_view, const SkillTagDefinition*>;

// Built on first use and never changed afterwards, so concurrent lookups need no lock.
const SlugIndex& slug_index() {
  static const SlugIndex index = [] {
    SlugIndex built;
    built.reserve(kSkillTagCount);
    // Keys are views of the slugs and values are addresses of the rows, so no text is copied. If a
    // slug occurred twice, emplace would keep the earlier row and the later one could not be
    // found.
    for (const SkillTagDefinition& row : SKILL_TAG_DEFINITIONS) built.emplace(row.slug, &row);
    return built;
  }();
  return index;
}

}  // namespace

// The header's extern declaration gives this constant external linkage; a namespace-scope
// constexpr variable would otherwise be private to this file.
constexpr std::array<SkillTagDefinition, kSkillTagCount> SKILL_TAG_DEFINITIONS =
    build_definitions();

const SkillTagDefinition* find_skill_tag(std::string_view slug) {
  const SlugIndex& index = slug_index();
  const auto found = index.find(slug);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace velmor::records
