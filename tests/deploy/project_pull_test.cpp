// Taking a project copy back into the library: what each combination of edits meets, the rows a
// take-back writes (title, icon, hashes), a skill in a space folder, placing and recording
// failures with the previous library folder back, a folder that cannot go back, and a fault sweep.
#include "deploy/project_pull.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/library_skill_icon_rows.h"
#include "deploy/project_copy_world.h"
#include "records/manifest.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using testing::DeployWorld;
using testing::Edited;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::ProjectCopyWorld;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Checks that a pull takes a project's edits into the library when the copy alone has changed, and
// that a failed pull gives the library folder back. pull() runs pull_project_copy for "s1", and
// the tests compare trees and rows from before and after. The previous library folder waits in
// .velmor-snapshots while the new content is placed and the rows are written, and it is moved back
// if one of these steps fails.
Result<records::ProjectDeploymentResult> pull(
    ProjectCopyWorld& p, platform::FileOps& ops = platform::system_file_ops()) {
  DeployEnv env = p.w.env(ops);
  return pull_project_copy(env, "s1", p.project.string());
}

// The library row's columns a take-back writes.
std::string library_row(ProjectCopyWorld& p) {
  // Comes back as one string with the columns joined by "|" and NULL spelled out, so the order
  // here has to match the expected texts below.
  return db::testing::rows(p.w.db(),
                           "SELECT title, description, version, icon, icon_source, content_hash "
                           "FROM library_skills WHERE id = 's1'")[0];
}

stdfs::path snapshots(ProjectCopyWorld& p) { return p.w.home.root() / ".velmor-snapshots"; }

TEST(ProjectPullTest, EachCombinationOfEdits) {
  struct Case {
    // An empty error does not imply a take-back: None and BothAlike answer "ok" and still write
    // nothing, hence the separate flag.
    Edited edited;
    std::string want_error;  // empty: answers "ok"
    bool takes_back;
  } const cases[] = {
      {Edited::None, "", false},
      {Edited::Library, "库内容更新于项目副本，请先推送再收回", false},
      {Edited::Copy, "", true},
      {Edited::Both, "项目与库内容均被修改，请使用冲突三选一处理", false},
      {Edited::BothAlike, "", false},
      {Edited::CopyDeleted,
       "无法读取项目技能目录 {copy}: 无法读取技能目录 {copy}: No such file or directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edited));
    ProjectCopyWorld p;
    p.edit(c.edited);
    const TreeSnapshot before = p.w.disk();
    const auto rows_before = p.w.rows();
    const TreeSnapshot copy_before = snapshot_tree(p.copy);
    auto pulled = pull(p);
    // Checked ahead of the branches, so it holds for refused, idle and completed pulls alike.
    EXPECT_EQ(db::testing::rows(p.w.db(), "SELECT COUNT(*) FROM library_operations"),
              std::vector<std::string>{"0"});
    if (!c.want_error.empty()) {
      std::string want = c.want_error;
      // The copy's path is known only once the world exists, so the table holds a placeholder of 6
      // characters. The deleted-copy text contains it twice, which is why this is a loop.
      for (auto at = want.find("{copy}"); at != std::string::npos; at = want.find("{copy}"))
        want.replace(at, 6, p.copy.string());
      ASSERT_FALSE(pulled);
      EXPECT_EQ(pulled.error().text, want);
    } else {
      ASSERT_TRUE(pulled) << pulled.error().text;
      EXPECT_EQ(pulled->deployment_id, "d1");
      EXPECT_EQ(pulled->target_path, p.copy.string());
      EXPECT_EQ(pulled->status, records::DeploymentHealth::Ok);
    }
    if (!c.takes_back) {
      EXPECT_EQ(p.w.disk(), before);
      EXPECT_EQ(p.w.rows(), rows_before);
      continue;
    }
    const std::string copy_hash = DeployWorld::hash_of(p.copy);
    EXPECT_EQ(snapshot_tree(p.folder()), copy_before);
    EXPECT_EQ(snapshot_tree(p.copy), copy_before);
    // Title and icon come from the copy's edited front matter, which says "Renamed" and "star". It
    // has no description or version, so those columns are NULL.
    EXPECT_EQ(library_row(p), "Renamed|NULL|NULL|star|author|" + copy_hash);
    const auto manifest = records::parse_skill_manifest(
        db::testing::rows(p.w.db(), "SELECT manifest_json FROM library_skills WHERE id = 's1'")[0]);
    ASSERT_TRUE(manifest);
    // The stored manifest names the project copy as its root, not the library folder that now
    // holds the same content.
    EXPECT_EQ(manifest->root_path, p.copy.string());
    EXPECT_EQ(manifest->content_hash, copy_hash);
    const auto row = p.w.row("d1");
    EXPECT_EQ(row->deployed_hash, copy_hash);
    EXPECT_EQ(row->health_status, records::DeploymentHealth::Ok);
    EXPECT_NE(row->last_checked_at, "2024-05-01T08:30:00+00:00");
    EXPECT_TRUE(names_with_prefix(snapshots(p), ".velmor-").empty());
    EXPECT_TRUE(p.w.announced(p.folder() / "SKILL.md"));
  }
}

TEST(ProjectPullTest, ASpaceSkillTakesTheCopyInItsOwnFolder) {
  ProjectCopyWorld p(".spaces/team/demo");
  p.edit(Edited::Copy);
  ASSERT_TRUE(pull(p));
  EXPECT_EQ(snapshot_tree(p.w.library / ".spaces" / "team" / "demo"), snapshot_tree(p.copy));
  // In the project the copy's folder is just "demo". Placing it by that name would create a second
  // folder at the top of the library, outside the space.
  EXPECT_FALSE(stdfs::exists(p.w.library / "demo"));
}

TEST(ProjectPullTest, ACopyWithoutANameKeepsTheTitleAndACustomIconStays) {
  ProjectCopyWorld p;
  // Set before the pull, so the row already has a custom icon when the copy offers its own.
  ASSERT_TRUE(db::set_library_skill_custom_icon(p.w.db(), "s1", "rocket", std::nullopt));
  // Without a name the title stays "demo", while the version is taken over as 2.0.0. The offered
  // "star" loses to the custom "rocket".
  testing::write_file(p.copy / "SKILL.md", "---\nicon: star\nversion: 2.0.0\n---\n# no name");
  ASSERT_TRUE(pull(p));
  EXPECT_EQ(library_row(p), "demo|NULL|2.0.0|rocket|custom|" + DeployWorld::hash_of(p.copy));
}

TEST(ProjectPullTest, FailuresPutThePreviousLibraryFolderBack) {
  // Each entry spoils one step, and the prefix tells which stage failed: the first text is for
  // placing the files, the other for recording the rows. Just the start is compared, since the
  // staging message goes on with more detail.
  struct Case {
    const char* name;
    std::function<void(ProjectCopyWorld&)> break_it;
    std::string want_prefix;
  } const cases[] = {
      {"the staging folder cannot be made",
       [](ProjectCopyWorld& p) { testing::write_file(p.w.home.root() / ".velmor-staging", "x"); },
       "收回失败，已恢复原库目录: 无法创建暂存目录 "},
      {"the library row cannot be written",
       [](ProjectCopyWorld& p) { p.w.fail_statements("UPDATE ON library_skills"); },
       "收回记录失败，已恢复原库目录: injected failure"},
      {"the deployment row cannot be written",
       [](ProjectCopyWorld& p) { p.w.fail_statements("UPDATE ON skill_deployments"); },
       "收回记录失败，已恢复原库目录: injected failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectCopyWorld p;
    p.edit(Edited::Copy);
    c.break_it(p);
    const TreeSnapshot library_before = snapshot_tree(p.folder());
    const auto rows_before = p.w.rows();
    auto pulled = pull(p);
    ASSERT_FALSE(pulled);
    EXPECT_TRUE(pulled.error().text.starts_with(c.want_prefix)) << pulled.error().text;
    EXPECT_EQ(snapshot_tree(p.folder()), library_before);
    EXPECT_EQ(p.w.rows(), rows_before);
    // Once the previous folder is back in the library, no snapshot of it may remain.
    EXPECT_TRUE(names_with_prefix(snapshots(p), ".velmor-").empty());
  }
}

TEST(ProjectPullTest, AFolderThatCannotGoBackIsNamedWhereItWaits) {
  ProjectCopyWorld p;
  p.edit(Edited::Copy);
  // Two failures are needed here: this one makes the pull undo its work, and the faulty file
  // operations below then stop the undo.
  p.w.fail_statements("UPDATE ON library_skills");
  const TreeSnapshot library_before = snapshot_tree(p.folder());
  FaultyFileOps ops;
  // The move back finds the library folder's place occupied.
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    // Matches a move by both ends, from directly inside the snapshots to the library folder. The
    // earlier move in the opposite direction is not affected, so the snapshot does get made.
    if (call.op == "rename_noreplace" && call.second == p.folder() &&
        call.path.parent_path() == snapshots(p)) {
      return EEXIST;
    }
    return std::nullopt;
  });
  auto pulled = pull(p, ops);
  ASSERT_FALSE(pulled);
  const auto left = names_with_prefix(snapshots(p), ".velmor-project-snapshot-");
  ASSERT_EQ(left.size(), 1u);
  // The message gives the place where the old content waits and still ends with the failure that
  // started the undo.
  EXPECT_EQ(pulled.error().text, "收回记录失败，原库目录未能恢复，内容保留在 " +
                                     (snapshots(p) / left[0]).string() + ": injected failure");
  EXPECT_EQ(snapshot_tree(snapshots(p) / left[0]), library_before);
}

TEST(ProjectPullTest, FaultSweep) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    ProjectCopyWorld p;
    p.edit(Edited::Copy);
    const TreeSnapshot library_before = snapshot_tree(p.folder());
    const TreeSnapshot copy_before = snapshot_tree(p.copy);
    const auto rows_before = p.w.rows();
    auto pulled = pull(p, ops);
    // A pull reads the project copy and must leave it as it was, whether it succeeds or fails.
    EXPECT_EQ(snapshot_tree(p.copy), copy_before);
    if (!pulled) {
      // Only a failed move back may leave the previous folder in the snapshots, and says so.
      if (pulled.error().text.find("原库目录未能恢复") != std::string::npos) {
        const auto left = names_with_prefix(snapshots(p), ".velmor-project-snapshot-");
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(snapshot_tree(snapshots(p) / left[0]), library_before);
        return;
      }
      EXPECT_EQ(snapshot_tree(p.folder()), library_before);
      EXPECT_EQ(p.w.rows(), rows_before);
      return;
    }
    EXPECT_EQ(snapshot_tree(p.folder()), copy_before);
    // The copy is now the agreed content, so the deployment row has to record its hash.
    EXPECT_EQ(p.deployed_hash(), DeployWorld::hash_of(p.copy));
  });
}

}  // namespace
}  // namespace velmor::deploy
