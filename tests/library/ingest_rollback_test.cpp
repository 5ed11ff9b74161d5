// Putting every place back when an ingest fails after the content was placed: the database steps
// that fail on purpose, and a sweep that fails each file-system call in turn. Every run ends
// either fully ingested or with the places, the library and its tables exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/ingest.h"
#include "library/pending_work_recovery.h"
#include "library/ingest_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::IngestWorld;
using testing::link_target;
using velmor::testing::FaultyFileOps;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using Texts = std::vector<std::string>;

// The report skill in claude's and codex's folders and in the project; `project_first` puts the
// project place first in path order, so that it supplies the content.
struct RollbackWorld : IngestWorld {
  explicit RollbackWorld(bool project_first = false)
      : in_project(project_first ? home() / ".a-project/.agents/skills/report"
                                 : project_skills() / "report") {
    write_report(claude);
    write_report(codex);
    write_report(in_project);
    scan_project_place(in_project, in_project.parent_path().parent_path().parent_path().string());
    // Something in a folder of its own that only the ingest could have put back wrongly.
    velmor::testing::write_file(codex / "docs" / "local-notes.txt", "");
    stdfs::remove(codex / "docs" / "local-notes.txt");
    original = snapshot_tree(claude);
    // A project primary is written from its manifest, which lists files only.
    in_library = original;
    if (project_first) in_library.erase("assets");
    before = places_snapshot();
    rows_before = library_table_rows();
  }
  Result<records::IngestResult> run(platform::FileOps& ops = platform::system_file_ops()) {
    return ingest({claude.string(), codex.string(), in_project.string()}, ops);
  }
  void expect_unchanged() {
    EXPECT_EQ(places_snapshot(), before);
    EXPECT_EQ(library_table_rows(), rows_before);
    EXPECT_TRUE(audit_rows().empty());
  }
  void expect_ingested(const records::IngestResult& result) {
    EXPECT_EQ(snapshot_tree(result.library_path), in_library);
    EXPECT_EQ(link_target(claude), result.library_path);
    EXPECT_EQ(link_target(codex), result.library_path);
    EXPECT_EQ(snapshot_tree(in_project), original);
    EXPECT_EQ(deployment_rows().size(), 3u);
    EXPECT_EQ(skill_rows().size(), 1u);
  }

  stdfs::path claude = claude_skills() / "report";
  stdfs::path codex = codex_skills() / "report";
  stdfs::path in_project;
  TreeSnapshot original;
  TreeSnapshot in_library;
  TreeSnapshot before;
  Texts rows_before;
};

void inject(IngestWorld& w, const std::string& sql) {
  auto made = w.db().execute_batch(sql);
  ASSERT_TRUE(made) << made.error().text;
}

TEST(IngestRollbackTest, AFailedDatabaseStepPutsEveryPlaceBack) {
  const std::string raise = " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;";
  // COMMIT fails on a deferred foreign key that the skill insert breaks.
  const std::string deferred =
      "CREATE TEMP TABLE parent (id TEXT PRIMARY KEY);"
      "CREATE TEMP TABLE child (pid TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TEMP TRIGGER breaks_commit AFTER INSERT ON main.library_skills "
      "BEGIN INSERT INTO child VALUES ('none'); END;";
  struct Case {
    const char* name;
    std::string sql;
    std::string want;
  } cases[] = {
      {"skill row", "CREATE TEMP TRIGGER t BEFORE INSERT ON library_skills" + raise,
       "库记录写入失败，已恢复原目录: injected failure"},
      {"first deployment row", "CREATE TEMP TRIGGER t BEFORE INSERT ON skill_deployments" + raise,
       "部署登记失败，已恢复原目录: injected failure"},
      {"second deployment row",
       "CREATE TEMP TRIGGER t BEFORE INSERT ON skill_deployments "
       "WHEN (SELECT COUNT(*) FROM skill_deployments) = 1" +
           raise,
       "部署登记失败，已恢复原目录: injected failure"},
      {"project row",
       "CREATE TEMP TRIGGER t BEFORE INSERT ON skill_deployments "
       "WHEN NEW.scope = 'project'" +
           raise,
       "部署登记失败，已恢复原目录: injected failure"},
      {"commit", deferred, "入库事务提交失败: FOREIGN KEY constraint failed"},
  };
  for (bool project_first : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (project_first ? ", project first" : ", agent first"));
      RollbackWorld w(project_first);
      inject(w, c.sql);
      auto failed = w.run();
      ASSERT_FALSE(failed);
      EXPECT_EQ(failed.error().text, c.want);
      w.expect_unchanged();
      EXPECT_FALSE(w.db().in_transaction());
    }
  }
}

TEST(IngestRollbackTest, AFaultAtAnyFileCallLeavesEverythingAsItWasOrFullyIngested) {
  for (bool project_first : {false, true}) {
    SCOPED_TRACE(project_first ? "project first" : "agent first");
    velmor::testing::sweep_faults([project_first](FaultyFileOps& ops) {
      RollbackWorld w(project_first);
      auto result = w.run(ops);
      if (result) {
        w.expect_ingested(*result);
        return;
      }
      w.expect_unchanged();
    });
  }
}

// The agent folders on another file system than the library: the primary moves in, and back, by
// copying. A fault anywhere, the removal of the moved place included, still ends with everything
// as it was or fully ingested.
TEST(IngestRollbackTest, MovingAcrossFileSystemsIsUndoneAsWell) {
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    RollbackWorld w;
    const std::string library = w.root().string();
    ops.fail_when([library](const velmor::testing::FileCall& call) -> std::optional<int> {
      if (call.op != "rename") return std::nullopt;
      const bool from_library = call.path.string().starts_with(library);
      const bool to_library = call.second.string().starts_with(library);
      if (from_library != to_library) return EXDEV;
      return std::nullopt;
    });
    auto result = w.run(ops);
    if (result) {
      w.expect_ingested(*result);
      return;
    }
    w.expect_unchanged();
  });
}

// Whether `place`'s original content is still whole somewhere the user can find it: at the place
// itself, aside under its hidden ".velmor-replace-" name, or in the library folder.
bool content_kept(const stdfs::path& place, const TreeSnapshot& original,
                  const stdfs::path& library_folder) {
  std::vector<stdfs::path> candidates = {library_folder};
  if (!stdfs::is_symlink(place)) candidates.push_back(place);
  for (const std::string& name :
       velmor::testing::names_with_prefix(place.parent_path(), ".velmor-replace-")) {
    if (name.ends_with("-" + place.filename().string())) {
      candidates.push_back(place.parent_path() / name);
    }
  }
  for (const stdfs::path& candidate : candidates) {
    if (snapshot_tree(candidate) == original) return true;
  }
  return false;
}

// The same sweep when the project's row cannot be written, so that every run goes through the
// roll-back after both links stand, and a fault may hit the roll-back itself. A fault before the
// refusal leaves everything exactly as it was; one inside the roll-back may leave a place
// unrestored, but never loses its content, and when the moved folder could not go back its
// record stays, so that the next start puts it back.
TEST(IngestRollbackTest, AFaultInsideTheRollBackLosesNoContent) {
  int left_in_library = 0;
  velmor::testing::sweep_faults([&left_in_library](FaultyFileOps& ops) {
    RollbackWorld w;
    inject(w,
           "CREATE TEMP TRIGGER t BEFORE INSERT ON skill_deployments WHEN NEW.scope = "
           "'project' BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    auto failed = w.run(ops);
    ASSERT_FALSE(failed);
    EXPECT_EQ(w.library_table_rows(), w.rows_before);
    if (failed.error().text != "部署登记失败，已恢复原目录: injected failure") {
      w.expect_unchanged();  // the fault came first; the roll-back ran without one
      return;
    }
    if (w.places_snapshot() == w.before) return;
    const stdfs::path folder = w.root() / ".spaces/ws1/report-writer";
    EXPECT_TRUE(content_kept(w.claude, w.original, folder));
    EXPECT_TRUE(content_kept(w.codex, w.original, folder));
    EXPECT_EQ(snapshot_tree(w.in_project), w.original);
    if (stdfs::exists(stdfs::symlink_status(w.claude)) || !stdfs::exists(folder)) return;
    ++left_in_library;
    const auto counts = recover_pending_work(w.db(), w.root(), {w.claude_skills().string()});
    EXPECT_EQ(counts.rolled_back, 1u);
    EXPECT_EQ(snapshot_tree(w.claude), w.original);
  });
  EXPECT_GT(left_in_library, 0) << "no fault left the moved folder in the library";
}

}  // namespace
}  // namespace velmor::library
