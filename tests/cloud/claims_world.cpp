// The claims test world.
#include "cloud/claims_world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/attribution_rows.h"
#include "db/db_test_support.h"
#include "library/record_from_folder.h"
#include "support/fixture_tree.h"

namespace velmor::cloud::testing {

namespace stdfs = std::filesystem;

// Supplies the claim tests with folders, links and index files, and reads back what the claim
// commands wrote as plain strings that compare in one step. Content hashes come from the library's
// own record builder, so expected values follow the real hashing. A folder has to be written
// before it is hashed, and hashed again after a change. skill_md puts the version into the name,
// the version field and the body, so two versions give different content and each title tells
// which folder it came from.
std::string skill_md(std::string_view version) {
  return fmt::format("---\nname: Skill {0}\ndescription: d\nversion: {0}\n---\nbody {0}\n",
                     version);
}

// Hashes the folder after writing it, so the result can go straight into a claim or cloud version
// that should match it.
std::string ClaimsWorld::add_folder(std::string_view rel_path, std::string_view md) {
  library::testing::write_skill_folder(root() / rel_path, md);
  return hash_of(rel_path);
}

// Reads the folder as it is now and touches no row. A failed build marks the test as failed and
// gives "", because a function returning a value cannot use ASSERT.
std::string ClaimsWorld::hash_of(std::string_view rel_path) {
  const stdfs::path folder = root() / rel_path;
  auto built = library::build_library_skill_record(folder, std::string(rel_path),
                                                   folder.filename().string());
  EXPECT_TRUE(built) << built.error().text;
  return built ? built->record.content_hash : "";
}

// The workspace type is fixed to Team. "v1" and "hash" match no real folder content, so an
// attribution that a command rewrites is easy to tell from one it left alone; links() shows them
// as "v1|hash|v1|hash".
void ClaimsWorld::link(std::string_view skill_id, std::string_view owner,
                       std::string_view cloud_skill_id, std::string_view workspace) {
  const db::AttributionUpsert row{std::string(skill_id), std::string(owner),
                                  std::string(cloud_skill_id), std::string(workspace),
                                  records::CloudWorkspaceType::Team, "v1", "hash"};
  auto stored = db::upsert_attribution_row(db(), row);
  EXPECT_TRUE(stored) << stored.error().text;
}

// For space "ws" and name "fresh" this is .velmor-index/claims/ws/fresh.json under the root.
// ".json" is appended, so a dot within the name is kept.
stdfs::path ClaimsWorld::index_file(std::string_view space, std::string_view name) const {
  return root() / ".velmor-index" / "claims" / space / fmt::format("{}.json", name);
}

void ClaimsWorld::write_index(std::string_view space, std::string_view name,
                              std::string_view text) {
  velmor::testing::write_file(index_file(space, name), text);
}

// Binary mode keeps the bytes as stored. A missing file and an empty one both give "", so a test
// that must tell them apart has to check for existence.
std::string ClaimsWorld::index_text(std::string_view space, std::string_view name) const {
  std::ifstream in(index_file(space, name), std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The left join keeps attributions whose skill row is gone and shows them with "?", where an inner
// join would hide them. The numbers in ORDER BY are the first two selected columns, which makes
// the order independent of insertion.
std::vector<std::string> ClaimsWorld::links() {
  return db::testing::rows(
      db(),
      "SELECT coalesce(l.rel_path, '?'), a.owner_user_id, a.cloud_skill_id, a.workspace_id, "
      "a.workspace_type, a.base_version, a.base_hash, a.latest_cloud_version, "
      "a.latest_cloud_hash, coalesce(a.listing_hash, 'NULL') FROM library_skill_attributions a "
      "LEFT JOIN library_skills l ON l.id = a.library_skill_id ORDER BY 1, 2");
}

std::vector<std::string> ClaimsWorld::audit() {
  return db::testing::rows(
      db(),
      "SELECT e.operation, coalesce(l.rel_path, '?'), e.metadata_json FROM local_audit_events e "
      "LEFT JOIN library_skills l ON l.id = e.resource_id ORDER BY e.rowid");
}

// For "cs-bad" the trigger is named refuse_link_cs-bad, quoted because of the hyphens; the id is
// pasted into the SQL, so it must not contain quotes. RAISE(ABORT) undoes only the failing
// statement and leaves the transaction open, so undoing earlier writes is up to the code under
// test.
void ClaimsWorld::refuse_links_to(std::string_view cloud_skill_id) {
  auto made = db().execute_batch(fmt::format(
      "CREATE TRIGGER \"refuse_link_{0}\" BEFORE INSERT ON library_skill_attributions WHEN "
      "NEW.cloud_skill_id = '{0}' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;",
      cloud_skill_id));
  ASSERT_TRUE(made) << made.error().text;
}

// The latest version number is fixed at "9.9.9", which no folder uses, so an outcome showing it
// must have taken it from the cloud data and not from a SKILL.md.
records::CloudReclaimSkill cloud_skill(std::string id, std::string slug, std::string latest_id,
                                       std::string latest_hash,
                                       std::vector<records::CloudVersionRef> versions,
                                       std::optional<records::CloudSkillListing> listing) {
  records::CloudReclaimSkill skill;
  skill.cloud_skill_id = std::move(id);
  skill.slug = std::move(slug);
  skill.latest_version_id = std::move(latest_id);
  skill.latest_version_no = "9.9.9";
  skill.latest_hash = std::move(latest_hash);
  skill.listing = std::move(listing);
  skill.versions = std::move(versions);
  return skill;
}

}  // namespace velmor::cloud::testing
