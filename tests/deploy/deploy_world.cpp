// DeployWorld.
#include "deploy/deploy_world.h"

#include <gtest/gtest.h>

#include "db/db.h"
#include "db/db_test_support.h"
#include "db/deployment_rows.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;

namespace {

// A migrated database made once per test process; each world starts from a copy of it, which
// saves running every migration for each of a fault sweep's many worlds.
const stdfs::path& template_database() {
  // Both statics are initialised once, on the first call. `dir` has to come before `file`, because
  // the lambda creates the database inside it. `opened` is local to the lambda, so its lifetime
  // ends before a world copies the file.
  static const TempDir dir;
  static const stdfs::path file = [] {
    auto opened = db::open_database(dir.path());
    EXPECT_TRUE(opened) << opened.error().text;
    return dir.path() / db::kDatabaseFileName;
  }();
  return file;
}

}  // namespace

// The paths are built from `home`, and `skills` from `agent_config`, so these members must stay
// declared in this order. The clock callback captures `this` and reads `now`: a test moves time by
// assigning `now`, and a world must stay where it was built, since a copy's callback would still
// read the first world's clock.
DeployWorld::DeployWorld()
    : library(home.root() / "library"),
      agent_config(home.root() / "agent"),
      skills(agent_config / "skills"),
      projects(home.root() / "projects"),
      elsewhere(home.root() / "elsewhere"),
      suppression([this] { return now; }, [](auto) {}) {
  stdfs::create_directories(home.root() / "data");
  // The copy has to be in place before the open below, so that the open finds a schema that is
  // already migrated.
  stdfs::copy_file(template_database(), home.root() / "data" / db::kDatabaseFileName);
  auto opened = db::open_database(home.root() / "data");
  EXPECT_TRUE(opened) << opened.error().text;
  // On a failed open the optional stays empty. db() dereferences it without a check, so it may be
  // used only after this line has filled it.
  if (opened) connection_.emplace(std::move(*opened));
  stdfs::create_directories(skills);
  stdfs::create_directories(projects);
  write_file(elsewhere / "SKILL.md", "someone else's");
  records::AgentInstance instance;
  instance.instance_id = kInstanceId;
  instance.tool_type = "claude-code";
  instance.adapter = "claude";
  instance.skill_dirs = {skills.string()};
  instance.config_dir = agent_config.string();
  instances.push_back(instance);
}

deploy::DeployEnv DeployWorld::env(platform::FileOps& ops) {
  return deploy::DeployEnv{db(), library, suppression, links, ops};
}

// The files are written first because the row's content hash is computed from the finished folder.
// The script echoes the id, so two skills with the same body still differ in content.
void DeployWorld::add_skill(const std::string& id, const std::string& rel_path,
                            const std::string& body) {
  const stdfs::path folder = skill_folder(rel_path);
  write_file(folder / "SKILL.md", body);
  write_file(folder / "scripts" / "run.sh", "#!/bin/sh\necho " + id + "\n", 0755);
  // The slug is the last path component: in ".spaces/team/demo" the last slash is at index 12, so
  // the slug is "demo". A path without a slash is its own slug. The title takes the same value
  // through ?2.
  const auto slash = rel_path.rfind('/');
  const std::string slug = slash == std::string::npos ? rel_path : rel_path.substr(slash + 1);
  auto inserted = db().execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, ?4, '{}', ?5, ?5)",
      id, slug, rel_path, hash_of(folder), records::now_rfc3339());
  ASSERT_TRUE(inserted) << inserted.error().text;
}

void DeployWorld::add_row(const records::DeploymentRecord& row) {
  auto inserted = db::insert_deployment(db(), row);
  ASSERT_TRUE(inserted) << inserted.error().text;
}

// Only builds the record; add_row stores it. The deployed hash is a fixed text that matches no
// folder, so a test in which a copy must count as unmodified sets it from hash_of first. Project
// rows are made from this one by changing the scope and clearing the agent fields.
records::DeploymentRecord DeployWorld::agent_row(const std::string& id, const std::string& skill_id,
                                                 const stdfs::path& target,
                                                 records::DeploymentMode mode,
                                                 const std::string& instance_id) {
  records::DeploymentRecord row;
  row.id = id;
  row.library_skill_id = skill_id;
  row.target_path = target.string();
  row.scope = records::DeploymentScope::AgentGlobal;
  row.agent_instance_id = instance_id;
  row.tool_type = "claude-code";
  row.mode = mode;
  row.deployed_hash = "deployed-hash";
  row.health_status = records::DeploymentHealth::Ok;
  row.last_checked_at = row.created_at = row.updated_at = "2024-05-01T08:30:00+00:00";
  return row;
}

// `library_folder` matters for LinkToLibrary alone. The link inside RealDir shows whether a
// removal follows links, since `elsewhere` would then lose its file.
void DeployWorld::place(Occupant occupant, const stdfs::path& target,
                        const stdfs::path& library_folder) {
  switch (occupant) {
    case Occupant::Absent:
      break;
    case Occupant::LinkToLibrary:
      make_link(library_folder, target);
      break;
    case Occupant::ForeignLink:
      make_link(elsewhere, target);
      break;
    case Occupant::RealDir:
      write_file(target / "SKILL.md", "a folder the user made");
      make_link(elsewhere, target / "inner-link");
      break;
    case Occupant::RealFile:
      write_file(target, "a plain file");
      break;
    case Occupant::DanglingLink:
      make_link(home.root() / "nowhere", target);
      break;
  }
}

// A TEMP trigger belongs to this connection, so the database file's schema is unchanged. It fires
// per row, so a statement that touches no row still succeeds. ABORT undoes the failing statement
// only; rolling back earlier ones is left to the command under test. The trigger name is fixed,
// which allows one call per world.
void DeployWorld::fail_statements(const std::string& sql_event) {
  auto made = db().execute_batch("CREATE TEMP TRIGGER injected_failure BEFORE " + sql_event +
                                 " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
  ASSERT_TRUE(made) << made.error().text;
}

// Keys are paths relative to the temp root. The filter goes by prefix, so a test must not give its
// own top-level entries names that begin with "data", or they drop out of the comparison.
TreeSnapshot DeployWorld::disk() const {
  TreeSnapshot all = snapshot_tree(home.root());
  std::erase_if(all, [](const auto& entry) { return entry.first.starts_with("data"); });
  return all;
}

// Each line starts with its table's name and follows rowid order, so two dumps can be compared
// directly. The journal table library_operations is not included; tests query it themselves.
std::vector<std::string> DeployWorld::rows() {
  std::vector<std::string> dump;
  for (const char* table : {"library_skills", "library_skill_tags", "skill_deployments",
                            "library_skill_attributions"}) {
    for (std::string& line :
         db::testing::rows(db(), std::string("SELECT * FROM ") + table + " ORDER BY rowid")) {
      dump.push_back(std::string(table) + ": " + line);
    }
  }
  return dump;
}

// Looks up the target path by id and then loads by that path, so the record is decoded by the
// program's own loader. A failure in either step also comes back as none.
std::optional<records::DeploymentRecord> DeployWorld::row(const std::string& id) {
  auto found = db().query_row(
      "SELECT target_path FROM skill_deployments WHERE id = ?1",
      [](const db::Row& r) -> Result<std::string> { return r.text(0); }, id);
  if (!found) return std::nullopt;
  auto loaded = db::load_deployment_by_path(db(), *found);
  if (!loaded) return std::nullopt;
  return *loaded;
}

std::vector<records::DeploymentRecord> DeployWorld::rows_of(const std::string& skill_id) {
  auto loaded = db::deployments_of_skill(db(), skill_id);
  EXPECT_TRUE(loaded) << loaded.error().text;
  return loaded ? *loaded : std::vector<records::DeploymentRecord>{};
}

std::string DeployWorld::hash_of(const stdfs::path& folder) {
  auto manifest = skill::build_skill_manifest(folder);
  EXPECT_TRUE(manifest) << manifest.error().text;
  return manifest ? manifest->content_hash : "";
}

// A false result alone is not enough: the filter may have parked the event instead of dropping it,
// and a parked event does not count as announced.
bool DeployWorld::announced(const stdfs::path& path) {
  std::optional<std::string> parked;
  return !suppression.filter_watcher_event(path.string(), parked) && !parked;
}

}  // namespace velmor::testing
