// The library test fixture.
#include "library/library_fixture.h"

#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "db/db.h"
#include "db/db_test_support.h"
#include "support/fixture_tree.h"

namespace velmor::library::testing {

namespace stdfs = std::filesystem;

namespace {

// One migrated database per test process, copied for each world: migrating costs more than most
// of the tests that need it.
const stdfs::path& migrated_template() {
  // Declared before `file`, so the folder is there when the database is built in it, and it stays
  // until the process ends, when later worlds may still copy from it.
  static const velmor::testing::TempHome folder;
  // Runs on the first call only. If it throws, the static stays uninitialised, so the next world
  // tries again and reports its own failure instead of copying a half-made database.
  static const stdfs::path file = [] {
    auto opened = db::open_database(folder.root());
    if (!opened) throw std::runtime_error(opened.error().text);
    // In WAL mode committed pages can still sit in the file beside the database. The constructor
    // copies the main file alone, so the checkpoint has to move the migrated schema into it first.
    if (!opened->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);")) {
      throw std::runtime_error("checkpoint failed");
    }
    return folder.root() / db::kDatabaseFileName;
  }();
  return file;
}

}  // namespace

LibraryWorld::LibraryWorld() {
  stdfs::create_directories(temp_.app_data());
  stdfs::copy_file(migrated_template(), temp_.app_data() / db::kDatabaseFileName);
  auto opened = db::open_database(temp_.app_data());
  if (!opened) throw std::runtime_error(opened.error().text);
  // The tests never need their writes to survive a power cut.
  if (!opened->execute_batch("PRAGMA synchronous=OFF;")) throw std::runtime_error("pragma");
  // The connection is optional because it can be opened only once the copied file is in place.
  // db() dereferences it unchecked, so this has to come before any use of db().
  connection_.emplace(std::move(*opened));
  stdfs::create_directories(root());
  stdfs::create_directories(store());
  stdfs::create_directories(claude_skills());
  stdfs::create_directories(codex_skills());
}

std::vector<records::AgentInstance> LibraryWorld::agents() const {
  records::AgentInstance claude;
  claude.instance_id = "claude-code:" + (home() / ".claude").string();
  claude.tool_type = "claude-code";
  claude.adapter = "claude";
  claude.skill_dirs = {claude_skills().string()};
  records::AgentInstance codex;
  codex.instance_id = "codex:" + (home() / ".codex").string();
  codex.tool_type = "codex";
  codex.adapter = "codex";
  codex.skill_dirs = {codex_skills().string()};
  return {claude, codex};
}

std::vector<std::string> LibraryWorld::skill_rows() {
  // Row ids and times are left out because they differ from run to run. Sorting by rel_path keeps
  // the expected lists independent of the order of registration.
  return db::testing::rows(
      db(),
      "SELECT rel_path, slug, title, description, version, icon, icon_source, content_hash "
      "FROM library_skills ORDER BY rel_path");
}

std::vector<std::string> LibraryWorld::deployment_rows() {
  return db::testing::rows(
      db(),
      "SELECT target_path, library_skill_id, scope, agent_instance_id, tool_type, mode, "
      "deployed_hash, health_status, fallback_reason FROM skill_deployments ORDER BY target_path");
}

std::vector<std::string> LibraryWorld::audit_rows() {
  return db::testing::rows(
      db(),
      "SELECT operation, resource_id, result, metadata_json FROM local_audit_events "
      "ORDER BY rowid");
}

velmor::testing::TreeSnapshot LibraryWorld::home_snapshot() const {
  velmor::testing::TreeSnapshot tree = velmor::testing::snapshot_tree(home());
  const std::string staging = ".agents/.velmor-staging";
  // The keys are sorted, so this is the entry right after the staging folder. With
  // ".agents/.velmor-staging/a" in the tree, `next` is that entry and the folder stays, so
  // leftovers show up in a comparison.
  const auto next = tree.upper_bound(staging);
  if (tree.contains(staging) && (next == tree.end() || !next->first.starts_with(staging + "/"))) {
    tree.erase(staging);
  }
  return tree;
}

std::string LibraryWorld::skill_id(std::string_view rel_path) {
  return skill_column(rel_path, "id");
}

std::string LibraryWorld::skill_column(std::string_view rel_path, std::string_view column) {
  // The column name is the test's own constant; the rel path is bound.
  const auto found = db().query_optional(
      "SELECT " + std::string(column) + " FROM library_skills WHERE rel_path = ?1",
      [](const db::Row& row) -> Result<std::string> {
        if (row.is_null(0)) return std::string("NULL");
        return row.text(0);
      },
      rel_path);
  EXPECT_TRUE(found) << found.error().text;
  // A failed query and a missing row both give "", but only the failed query also fails the test,
  // through the non-fatal expectation above.
  return found && *found ? **found : "";
}

void write_skill_folder(const stdfs::path& folder, std::string_view skill_md,
                        const std::vector<std::pair<std::string, std::string>>& extra) {
  velmor::testing::write_file(folder / "SKILL.md", skill_md);
  for (const auto& [path, content] : extra) velmor::testing::write_file(folder / path, content);
}

std::string link_target(const stdfs::path& link) {
  std::error_code error;
  // The overload with an error code does not throw, so a missing path and a plain file both end as
  // "". A relative target comes back as stored, not resolved.
  const stdfs::path target = stdfs::read_symlink(link, error);
  return error ? "" : target.string();
}

bool is_rfc3339_utc(std::string_view text) {
  static const std::regex form(
      R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
  // The whole text has to match, so "2024-01-02T03:04:05.123+00:00" passes, while a fraction of
  // four digits or a closing "Z" does not.
  return std::regex_match(text.begin(), text.end(), form);
}

}  // namespace velmor::library::testing
