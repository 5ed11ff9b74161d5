// The space test world.
#include "library/space_world.h"

#include <fmt/format.h>

#include "db/attribution_rows.h"
#include "db/db_test_support.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/rows_fixture.h"
#include "library/record_from_folder.h"
#include "support/fixture_tree.h"

namespace velmor::library::testing {

namespace stdfs = std::filesystem;

// canonical() resolves links and needs the path to exist, so the library root must have been
// created before this is called.
stdfs::path SpaceWorld::real_root() const { return stdfs::canonical(root()); }

std::string SpaceWorld::rooted(std::string_view text) const {
  std::string out(text);
  const std::string root_text = real_root().string();
  // The search resumes behind the inserted text, so a root that itself contained the placeholder
  // could not cause an endless loop. With root "/r", "x{root}/a" is matched at 1, becomes "x/r/a",
  // and the search goes on from 3. The 6 below is the length of "{root}".
  for (size_t at = out.find("{root}"); at != std::string::npos;
       at = out.find("{root}", at + root_text.size())) {
    out.replace(at, 6, root_text);
  }
  return out;
}

SpaceEnv SpaceWorld::env(platform::FileOps& ops, platform::LinkOps& links) {
  // The environment gets the unresolved root, so the operations under test have to resolve it
  // themselves to report paths that match real_root().
  return SpaceEnv{db(), root(), links, ops};
}

std::string SpaceWorld::add_skill(std::string_view rel_path, std::string_view skill_md,
                                  const std::vector<std::pair<std::string, std::string>>& extra) {
  const stdfs::path folder = root() / rel_path;
  // The folder must be written first, because the record is built by reading it. The slug is the
  // last segment, so ".spaces/ws0/demo" gives "demo".
  write_skill_folder(folder, skill_md, extra);
  auto built =
      build_library_skill_record(folder, std::string(rel_path), folder.filename().string());
  EXPECT_TRUE(built) << built.error().text;
  auto inserted = db::insert_library_skill(db(), built->record);
  EXPECT_TRUE(inserted) << inserted.error().text;
  return built->record.id;
}

void SpaceWorld::attribute(std::string_view skill_id, std::string_view owner,
                           std::string_view workspace) {
  db::AttributionUpsert link;
  link.library_skill_id = skill_id;
  link.owner_user_id = owner;
  // Skill, owner and workspace all go into the cloud id, so attributions that differ in one of
  // them get different ids, such as "cloud-s1-u1-w1" and "cloud-s1-u1-w2".
  link.cloud_skill_id = fmt::format("cloud-{}-{}-{}", skill_id, owner, workspace);
  link.workspace_id = workspace;
  link.workspace_type = records::CloudWorkspaceType::Team;
  link.version_id = "v1";
  link.content_hash = "hash";
  auto stored = db::upsert_attribution_row(db(), link);
  EXPECT_TRUE(stored) << stored.error().text;
}

std::string SpaceWorld::rel_path_of(std::string_view skill_id) {
  return db::testing::scalar(
      db(), fmt::format("SELECT rel_path FROM library_skills WHERE id = '{}'", skill_id));
}

std::string SpaceWorld::link_deployment(std::string_view skill_id, const stdfs::path& target) {
  // The path is read from the row, not passed in, so the skill must already be added, and the link
  // leads to wherever the row places it now.
  const std::string folder = rel_path_of(skill_id);
  velmor::testing::make_link(root() / folder, target);
  // Link and copy deployments share this counter, so ids and agent names stay distinct within a
  // world: a link then a copy give d1 with agent:1 and d2 with agent:2.
  const std::string id = fmt::format("d{}", ++deployments_);
  auto inserted = db::insert_deployment(
      db(), db::testing::agent_deployment(id, std::string(skill_id), target.string(),
                                          fmt::format("agent:{}", deployments_)));
  EXPECT_TRUE(inserted) << inserted.error().text;
  return id;
}

std::string SpaceWorld::copy_deployment(std::string_view skill_id, const stdfs::path& target) {
  const std::string folder = rel_path_of(skill_id);
  // The copy below creates the target folder but not its missing parents, so those are made here.
  stdfs::create_directories(target.parent_path());
  stdfs::copy(root() / folder, target, stdfs::copy_options::recursive);
  const std::string id = fmt::format("d{}", ++deployments_);
  auto record = db::testing::agent_deployment(id, std::string(skill_id), target.string(),
                                              fmt::format("agent:{}", deployments_));
  // The link helper keeps the mode the builder sets; a copy has to be marked as one, or the row
  // would describe a link.
  record.mode = records::DeploymentMode::Copy;
  auto inserted = db::insert_deployment(db(), record);
  EXPECT_TRUE(inserted) << inserted.error().text;
  return id;
}

std::string SpaceWorld::deployment_state(std::string_view deployment_id) {
  // In SQL, joining text with NULL gives NULL, so without COALESCE a row with no fallback reason
  // would lose its mode and health too. Such a row reads "symlink|NULL|ok".
  return db::testing::scalar(
      db(), fmt::format("SELECT mode || '|' || COALESCE(fallback_reason, 'NULL') || '|' || "
                        "health_status FROM skill_deployments WHERE id = '{}'",
                        deployment_id));
}

std::vector<std::string> SpaceWorld::all_rows() {
  std::vector<std::string> out;
  // Each query has a fixed order, so two calls give equal lists when nothing changed. The update
  // times of skills and deployments are included, which also exposes a row rewritten with the same
  // values but a new time. Audit events are read by rowid.
  for (const char* query :
       {"SELECT id, slug, rel_path, title, description, version, icon, icon_blob_ref, "
        "icon_source, content_hash, display_name, created_at, updated_at FROM library_skills "
        "ORDER BY id",
        "SELECT id, library_skill_id, target_path, mode, deployed_hash, health_status, "
        "fallback_reason, updated_at FROM skill_deployments ORDER BY id",
        "SELECT library_skill_id, owner_user_id, workspace_id FROM library_skill_attributions "
        "ORDER BY 1, 2",
        "SELECT library_skill_id, slot, tag_slug FROM library_skill_tags ORDER BY 1, 2",
        "SELECT operation, resource_id, metadata_json FROM local_audit_events ORDER BY rowid"}) {
    for (auto& row : db::testing::rows(db(), query)) out.push_back(std::move(row));
  }
  return out;
}

void SpaceWorld::refuse(std::string_view action, std::string_view table) {
  // The trigger's name is made from action and table, as in refuse_UPDATE_library_skills, so one
  // world can refuse several pairs but each pair only once. ABORT undoes the statement and hands
  // its message to the caller as the error text. The trigger stays in place until the database is
  // gone.
  auto made = db().execute_batch(fmt::format(
      "CREATE TRIGGER refuse_{0}_{1} BEFORE {0} ON {1} BEGIN SELECT RAISE(ABORT, 'refused by "
      "test'); END;",
      action, table));
  // ASSERT returns without a value, which is possible here because the function is void. The
  // helpers that return an id have to use EXPECT.
  ASSERT_TRUE(made) << made.error().text;
}

}  // namespace velmor::library::testing
