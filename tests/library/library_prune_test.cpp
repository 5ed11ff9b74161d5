// Pruning before a refreshed listing: which states of a skill's folder count as vanished, and
// that nothing is pruned when the folder cannot be looked at or the library root is no folder.
#include "library/library_prune.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "deploy/deploy_world.h"
#include "library_store/library_layout.h"
#include "library_store/pending_work.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::DeployWorld;
using testing::make_link;
using testing::write_file;

TEST(LibraryPruneTest, OnlyAFolderThatIsNotThereIsPruned) {
  struct Case {
    const char* name;
    void (*change)(DeployWorld& w, const stdfs::path& folder);
    int denied;  // errno for looking at the folder; 0 for none
    bool pruned;
  } const cases[] = {
      {"folder in place", [](DeployWorld&, const stdfs::path&) {}, 0, false},
      {"folder deleted", [](DeployWorld&, const stdfs::path& f) { stdfs::remove_all(f); }, 0, true},
      {"its space folder deleted",
       [](DeployWorld&, const stdfs::path& f) { stdfs::remove_all(f.parent_path()); }, 0, true},
      {"a file where its space folder was",
       [](DeployWorld&, const stdfs::path& f) {
         stdfs::remove_all(f.parent_path());
         write_file(f.parent_path(), "x");
       },
       0, true},
      {"a dangling link in its place",
       [](DeployWorld& w, const stdfs::path& f) {
         stdfs::remove_all(f);
         make_link(w.home.root() / "gone", f);
       },
       0, false},
      {"a file in its place",
       [](DeployWorld&, const stdfs::path& f) {
         stdfs::remove_all(f);
         write_file(f, "x");
       },
       0, false},
      {"looking at it is denied", [](DeployWorld&, const stdfs::path&) {}, EACCES, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeployWorld w;
    w.add_skill("s1", ".spaces/team/demo");
    w.add_skill("s2", "other");
    const stdfs::path folder = w.skill_folder(".spaces/team/demo");
    make_link(folder, w.skills / "demo");
    w.add_row(w.agent_row("d1", "s1", w.skills / "demo", records::DeploymentMode::Symlink));
    c.change(w, folder);
    testing::FaultyFileOps ops;
    if (c.denied) {
      ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
        if (call.op == "lstat" && call.path == folder) return c.denied;
        return std::nullopt;
      });
    }
    deploy::DeployEnv env = w.env(ops);
    ASSERT_TRUE(prune_missing_library_skills(env));
    EXPECT_EQ(db::testing::scalar(w.db(), "SELECT group_concat(id) FROM library_skills"),
              c.pruned ? "s2" : "s1,s2");
    EXPECT_EQ(stdfs::is_symlink(w.skills / "demo"), !c.pruned);
  }
}

TEST(LibraryPruneTest, ARefusedRelPathIsSkipped) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  ASSERT_TRUE(w.db().execute("UPDATE library_skills SET rel_path = 'a/../gone' WHERE id = 's1'"));
  deploy::DeployEnv env = w.env();
  ASSERT_TRUE(prune_missing_library_skills(env));
  EXPECT_EQ(db::testing::scalar(w.db(), "SELECT COUNT(*) FROM library_skills"), "1");
}

// A skill whose folder an interrupted command left in a snapshot: the snapshot comes back before
// pruning looks; when its record cannot be settled, the skill is not pruned either.
TEST(LibraryPruneTest, ContentWaitingInASnapshotIsPutBackOrTheSkillKept) {
  for (const bool settles : {true, false}) {
    SCOPED_TRACE(settles ? "settled" : "refused");
    DeployWorld w;
    w.add_skill("s1", "demo");
    const stdfs::path folder = w.skill_folder("demo");
    const stdfs::path snapshot = library_store::library_private_parent(w.library) /
                                 ".velmor-snapshots" / ".velmor-project-snapshot-1";
    stdfs::create_directories(snapshot.parent_path());
    stdfs::rename(folder, snapshot);
    library_store::PendingWork work;
    work.operation = "pull_project_deployment";
    work.kind = library_store::PendingKind::Replace;
    work.library_skill_id = "s1";
    work.mark = library_store::CommitMark::SkillHash;
    work.mark_value = "the pulled hash";
    work.from = folder;
    work.to = settles ? snapshot : w.elsewhere / ".velmor-project-snapshot-1";
    {
      auto record = library_store::record_pending_work(w.library, work);
      ASSERT_TRUE(record.has_value()) << record.error().text;
      if (!settles) write_file(work.to / "SKILL.md", "x");  // not ours: refused
      // Kept past the scope: the content waits hidden, as after a kill.
    }
    deploy::DeployEnv env = w.env();
    ASSERT_TRUE(prune_missing_library_skills(env));
    EXPECT_EQ(db::testing::scalar(w.db(), "SELECT COUNT(*) FROM library_skills"), "1");
    EXPECT_EQ(stdfs::is_directory(folder), settles);
  }
}

}  // namespace
}  // namespace velmor::library
