// Removing a library skill: targets checked before anything moves, links removed without their
// targets, rows of every kind gone on success and everything back when the database step fails,
// the listing's prune (modified copies stay, a missing root changes nothing), the journalled
// form, and a fault sweep over the file-system calls.
#include "deploy/library_entity_removal.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::DeployWorld;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::Occupant;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

constexpr std::string_view kForeign = testing::kForeignLinkRefused;
constexpr std::string_view kRealDir = testing::kRealDirRefused;
constexpr std::string_view kRealFile = testing::kRealFileRefused;

// A skill in a space folder with a link deployment, a copy deployment in another agent folder,
// a project copy, two owners' attributions, tags, an identity index file and an earlier journal
// row.
struct RemovalWorld {
  // The skill comes first because the link and both copies are made from its folder. Each copy's
  // row records the hash of the copy as it stands, so both count as unmodified until a test edits
  // them; the prune test depends on this.
  RemovalWorld() {
    w.add_skill("s1", ".spaces/team/demo");
    make_link(folder(), link_target);
    auto link = w.agent_row("d-link", "s1", link_target, DeploymentMode::Symlink);
    w.add_row(link);
    copy_into(copy_target);
    auto copy = w.agent_row("d-copy", "s1", copy_target, DeploymentMode::Copy, "agent:2");
    copy.deployed_hash = DeployWorld::hash_of(copy_target);
    w.add_row(copy);
    copy_into(project_target);
    // An agent row turned into a project row: the instance and tool type are cleared, and the
    // project's id and root are the same path.
    auto project = w.agent_row("d-project", "s1", project_target, DeploymentMode::Copy);
    project.scope = records::DeploymentScope::Project;
    project.agent_instance_id.reset();
    project.tool_type.reset();
    project.project_id = project.project_root = (w.projects / "app").string();
    project.deployed_hash = DeployWorld::hash_of(project_target);
    w.add_row(project);
    // Two owners, so that a removal which clears the attribution of one owner only would leave a
    // row behind. ?1 is used twice, giving for example "owner-a" with "cloud-owner-a".
    for (const char* owner : {"owner-a", "owner-b"}) {
      EXPECT_TRUE(w.db().execute(
          "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, "
          "cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
          "latest_cloud_version, latest_cloud_hash, created_at, updated_at) VALUES "
          "('s1', ?1, 'cloud-' || ?1, 'team', 'team', 'v1', 'h1', 'v1', 'h1', 'now', 'now')",
          owner));
    }
    EXPECT_TRUE(
        w.db().execute("INSERT INTO library_skill_tags (library_skill_id, slot, tag_slug) "
                       "VALUES ('s1', 1, 'writing'), ('s1', 2, 'testing')"));
    // The identity index lies inside the library root but outside the skill's folder, and must
    // survive the removal.
    write_file(w.library / ".velmor-index" / "claims" / "team" / "demo.json", "{\"claims\":[]}");
    // A finished journal row that refers to the skill. It has to outlive the skill with its
    // reference cleared, so it shows that the removal keeps history and is not stopped by this
    // reference.
    EXPECT_TRUE(w.db().execute(
        "INSERT INTO library_operations (id, operation_type, phase, status, library_skill_id) "
        "VALUES ('earlier', 'library_deploy', 'completed', 'completed', 's1')"));
  }
  stdfs::path folder() const { return w.skill_folder(".spaces/team/demo"); }
  void copy_into(const stdfs::path& to) {
    stdfs::create_directories(to.parent_path());
    stdfs::copy(folder(), to, stdfs::copy_options::recursive);
  }
  // The environment is built anew for each call, around the file operations given, so a test can
  // set up its world on the real ones and inject faults into the removal alone.
  Result<void> remove(Removal removal = Removal::Full,
                      platform::FileOps& ops = platform::system_file_ops()) {
    DeployEnv env = w.env(ops);
    return remove_library_entity(env, "s1", removal);
  }
  std::string count(const char* table) {
    return db::testing::scalar(
        w.db(), std::string("SELECT COUNT(*) FROM ") + table + " WHERE library_skill_id = 's1'");
  }
  void expect_all_gone() {
    EXPECT_EQ(count("library_skill_tags"), "0");
    for (const char* table :
         {"library_skills", "skill_deployments", "library_skill_attributions"}) {
      SCOPED_TRACE(table);
      // library_skills has `id` where the other tables have `library_skill_id`, so count() cannot
      // be used on it. The world holds a single skill, which makes the whole table's count
      // equivalent.
      if (std::string_view(table) == "library_skills") {
        EXPECT_EQ(db::testing::scalar(w.db(), "SELECT COUNT(*) FROM library_skills"), "0");
      } else {
        EXPECT_EQ(count(table), "0");
      }
    }
    // Once the library folder is gone, a leftover link_target would dangle, and exists() on the
    // path would call it missing. symlink_status still sees it.
    for (const stdfs::path& gone : {link_target, copy_target, project_target, folder()}) {
      EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(gone))) << gone;
    }
    // Entries are moved aside under hidden names before they are deleted. Finding none in these
    // two folders shows that the clean-up also ran there.
    EXPECT_TRUE(names_with_prefix(w.skills, ".velmor-").empty());
    EXPECT_TRUE(names_with_prefix(w.home.root() / ".velmor-backups", ".velmor-").empty());
  }

  // `w` must stay the first member: the target paths are initialised from it, and the constructor
  // body uses all of them.
  DeployWorld w;
  stdfs::path link_target = w.skills / "demo";
  stdfs::path copy_target = w.home.root() / "agent2" / "skills" / "demo";
  stdfs::path project_target = w.projects / "app" / ".agents" / "skills" / "demo";
};

TEST(RemoveLibraryEntityTest, EverythingDeployedAndEveryRowGoes) {
  // Taken before the removal, so the comparison below covers the index's content and not merely
  // its presence.
  RemovalWorld r;
  const TreeSnapshot index = snapshot_tree(r.w.library / ".velmor-index");
  ASSERT_TRUE(r.remove()) << "";
  r.expect_all_gone();
  EXPECT_EQ(snapshot_tree(r.w.library / ".velmor-index"), index);
  // The two entries are the folder itself and its SKILL.md.
  EXPECT_EQ(snapshot_tree(r.w.elsewhere).size(), 2u);
  // IS NULL yields 1 when the reference was cleared, and the phase is appended to it, so
  // "1completed" proves both that the row is still there and that it no longer names the skill.
  EXPECT_EQ(db::testing::scalar(r.w.db(),
                                "SELECT (library_skill_id IS NULL) || phase FROM "
                                "library_operations WHERE id = 'earlier'"),
            "1completed");
}

// "vanished" has a row but no folder, and its removal still has to succeed, leaving nothing in the
// backups folder. Removing "s1" a second time is an error, not a silent success.
TEST(RemoveLibraryEntityTest, ASkillWithoutDeploymentsOrFolder) {
  DeployWorld w;
  w.add_skill("s1", "demo");
  w.add_skill("s2", "vanished");
  stdfs::remove_all(w.skill_folder("vanished"));
  DeployEnv env = w.env();
  ASSERT_TRUE(remove_library_entity(env, "s1"));
  EXPECT_FALSE(stdfs::exists(w.skill_folder("demo")));
  ASSERT_TRUE(remove_library_entity(env, "s2"));
  EXPECT_EQ(db::testing::scalar(w.db(), "SELECT COUNT(*) FROM library_skills"), "0");
  EXPECT_TRUE(names_with_prefix(w.home.root() / ".velmor-backups", ".velmor-").empty());
  auto missing = remove_library_entity(env, "s1");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "库记录不存在");
}

// What a row covers depends on its mode. A symlink row covers a link wherever it leads, even
// nowhere; a copy row covers a real folder or a link to the library folder. A real file is refused
// under both modes, and an absent target passes under both. The "copy in place" row's recorded
// hash does not match its folder and the folder still goes, so a full removal does not spare
// modified copies.
TEST(RemoveLibraryEntityTest, EachOccupantOfADeploymentTargetUnderEachMode) {
  struct Case {
    const char* name;
    Occupant occupant;
    DeploymentMode mode;
    std::optional<std::string_view> refusal;  // none: the target goes with the skill
  } const cases[] = {
      {"copy deleted by hand", Occupant::Absent, DeploymentMode::Copy, std::nullopt},
      {"link deleted by hand", Occupant::Absent, DeploymentMode::Symlink, std::nullopt},
      {"link in place", Occupant::LinkToLibrary, DeploymentMode::Symlink, std::nullopt},
      {"copy replaced by a link to the library", Occupant::LinkToLibrary, DeploymentMode::Copy,
       std::nullopt},
      {"copy in place", Occupant::RealDir, DeploymentMode::Copy, std::nullopt},
      {"link now elsewhere", Occupant::ForeignLink, DeploymentMode::Symlink, std::nullopt},
      {"dangling link", Occupant::DanglingLink, DeploymentMode::Symlink, std::nullopt},
      {"copy that became a foreign link", Occupant::ForeignLink, DeploymentMode::Copy, kForeign},
      {"copy that became a dangling link", Occupant::DanglingLink, DeploymentMode::Copy, kForeign},
      {"link that became a folder", Occupant::RealDir, DeploymentMode::Symlink, kRealDir},
      {"copy that became a file", Occupant::RealFile, DeploymentMode::Copy, kRealFile},
      {"link that became a file", Occupant::RealFile, DeploymentMode::Symlink, kRealFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeployWorld w;
    w.add_skill("s1", "demo");
    const stdfs::path target = w.skills / "demo";
    w.place(c.occupant, target, w.skill_folder("demo"));
    w.add_row(w.agent_row("d1", "s1", target, c.mode));
    const TreeSnapshot before = w.disk();
    const auto rows_before = w.rows();
    DeployEnv env = w.env();
    auto removed = remove_library_entity(env, "s1");
    // A refusal must leave both the disk and the rows exactly as they were, including the library
    // folder and the occupant that caused it.
    if (c.refusal) {
      ASSERT_FALSE(removed);
      EXPECT_EQ(removed.error().text, *c.refusal);
      EXPECT_EQ(w.disk(), before);
      EXPECT_EQ(w.rows(), rows_before);
      continue;
    }
    ASSERT_TRUE(removed) << removed.error().text;
    // The expected tree is derived from the earlier one by dropping the target and the skill's
    // folder with everything below them. The parent folders stay, and so does `elsewhere`, which
    // several of the links lead to.
    TreeSnapshot expected = before;
    std::erase_if(expected, [](const auto& e) {
      return e.first.starts_with("agent/skills/demo") || e.first.starts_with("library/demo");
    });
    // The removal creates this folder to receive the library folder and leaves it empty
    // afterwards. An entry left inside would have a key of its own and fail the comparison.
    expected.emplace(".velmor-backups", "dir");
    EXPECT_EQ(w.disk(), expected);  // whatever a link led to stays
    EXPECT_TRUE(w.rows().empty());
  }
}

// Only one of the three deployments is changed; the other two would be removable by themselves.
// The unchanged disk shows that all targets are checked before the first one moves, and a check
// made target by target during the moves would fail here.
TEST(RemoveLibraryEntityTest, ATargetTheRowDoesNotCoverStopsEverythingBeforeAnythingMoves) {
  struct Case {
    const char* name;
    bool copy_target;  // which deployment's target changes: the copy's or the link's
    void (*change)(const stdfs::path& target, const DeployWorld& w);
    std::string_view want;
  } const cases[] = {
      {"copy became a foreign link", true,
       [](const stdfs::path& t, const DeployWorld& w) { make_link(w.elsewhere, t); }, kForeign},
      {"copy became a file", true,
       [](const stdfs::path& t, const DeployWorld&) { write_file(t, "file"); }, kRealFile},
      {"link became a folder", false,
       [](const stdfs::path& t, const DeployWorld&) { write_file(t / "SKILL.md", "mine"); },
       kRealDir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovalWorld r;
    const stdfs::path target = c.copy_target ? r.copy_target : r.link_target;
    // remove_all on a link deletes the link and does not follow it, so the library folder is still
    // intact when the link's target is replaced.
    stdfs::remove_all(target);
    c.change(target, r.w);
    const TreeSnapshot before = r.w.disk();
    const auto rows_before = r.w.rows();
    auto removed = r.remove();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().text, c.want);
    EXPECT_EQ(r.w.disk(), before);
    EXPECT_EQ(r.w.rows(), rows_before);
  }
}

// The symlink row covers the link itself, so the changed destination is no reason to refuse. What
// must not happen is a deletion through the link, hence the comparison of the folder it leads to.
TEST(RemoveLibraryEntityTest, ALinkNowLeadingElsewhereIsRemovedNotWhatItLeadsTo) {
  RemovalWorld r;
  stdfs::remove(r.link_target);
  make_link(r.w.elsewhere, r.link_target);
  const TreeSnapshot elsewhere = snapshot_tree(r.w.elsewhere);
  ASSERT_TRUE(r.remove());
  r.expect_all_gone();
  EXPECT_EQ(snapshot_tree(r.w.elsewhere), elsewhere);
}

// The files have already been moved aside when the rows are deleted, so a database error has to
// undo both halves: each entry returns to its place and the deleted rows come back.
TEST(RemoveLibraryEntityTest, AFailedDatabaseStepPutsEveryEntryBack) {
  RemovalWorld r;
  stdfs::remove_all(r.project_target);  // a target that no longer exists is simply skipped
  // Blocks the delete of the skill's own row. Rows already deleted from other tables in the same
  // operation must be restored too, which the comparison of all rows checks.
  r.w.fail_statements("DELETE ON library_skills");
  const TreeSnapshot before = r.w.disk();
  const auto rows_before = r.w.rows();
  auto removed = r.remove();
  ASSERT_FALSE(removed);
  EXPECT_NE(removed.error().text.find("injected failure"), std::string::npos);
  TreeSnapshot now = r.w.disk();
  // Erases the key of the folder itself only. A library folder still lying inside would keep its
  // own keys and make the comparison fail.
  now.erase(".velmor-backups");  // made to receive the library folder; left empty
  EXPECT_EQ(now, before);
  EXPECT_EQ(r.w.rows(), rows_before);
}

// Deleting the staged entries comes after the point of no return, so a failure there does not turn
// the command into an error. The rows are gone, and the leftovers keep hidden names instead of
// reappearing under the deployed ones.
TEST(RemoveLibraryEntityTest, StagedEntriesThatCannotBeDeletedStayHidden) {
  RemovalWorld r;
  FaultyFileOps ops;
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    // Matches the name as well as the operation, so other tree removals go through, among them
    // that of the library folder's staged entry.
    if (call.op == "remove_tree" && call.path.filename().string().starts_with(".velmor-uninstall-"))
      return EBUSY;
    return std::nullopt;
  });
  ASSERT_TRUE(r.remove(Removal::Full, ops));
  EXPECT_EQ(names_with_prefix(r.w.skills, ".velmor-uninstall-").size(), 1u);
  EXPECT_EQ(names_with_prefix(r.copy_target.parent_path(), ".velmor-uninstall-").size(), 1u);
  // The library folder's staged copy was still deleted.
  EXPECT_TRUE(names_with_prefix(r.w.home.root() / ".velmor-backups", ".velmor-").empty());
  EXPECT_EQ(db::testing::scalar(r.w.db(), "SELECT COUNT(*) FROM library_skills"), "0");
}

// With the skill's folder gone, prune decides on each copy by its content. The added mine.md makes
// the project copy differ from its deployed hash, so it stays; the agent's copy still matches and
// goes. The link dangles by now and is removed as well. All three deployment rows disappear,
// including that of the copy left behind.
TEST(RemoveLibraryEntityTest, PruneLeavesModifiedCopiesAndRemovesOnlyTheirRows) {
  RemovalWorld r;
  stdfs::remove_all(r.folder());
  write_file(r.project_target / "mine.md", "the project's own work");
  const TreeSnapshot project_copy = snapshot_tree(r.project_target);
  ASSERT_TRUE(r.remove(Removal::Prune));
  EXPECT_EQ(snapshot_tree(r.project_target), project_copy);
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(r.link_target)));
  EXPECT_FALSE(stdfs::exists(r.copy_target));  // unchanged since deployed: removed
  EXPECT_EQ(r.count("skill_deployments"), "0");
  EXPECT_EQ(db::testing::scalar(r.w.db(), "SELECT COUNT(*) FROM library_skills"), "0");
}

// None of the three forms is a usable folder, and prune then reports success without touching
// anything. Without this rule an absent library root would look the same as a skill deleted by
// hand, and its rows and deployed copies would be lost.
TEST(RemoveLibraryEntityTest, PruneDoesNothingWithoutALibraryRoot) {
  for (const char* kind : {"missing", "file", "dangling link"}) {
    SCOPED_TRACE(kind);
    RemovalWorld r;
    stdfs::remove_all(r.w.library);
    if (std::string_view(kind) == "file") write_file(r.w.library, "not a folder");
    if (std::string_view(kind) == "dangling link") make_link(r.w.home.root() / "gone", r.w.library);
    // Taken after the root was replaced, so the comparison covers what prune does and not the
    // test's own preparation.
    const TreeSnapshot before = r.w.disk();
    const auto rows_before = r.w.rows();
    EXPECT_TRUE(r.remove(Removal::Prune));
    EXPECT_EQ(r.w.disk(), before);
    EXPECT_EQ(r.w.rows(), rows_before);
  }
}

// The journal row refers to the skill, so for an unknown id its insert breaks the foreign key and
// SQLite's own text comes back before any removal begins. For a known id the journal is completed
// after the skill's row has gone, so its reference is NULL by then.
TEST(RemoveLibraryEntityTest, TheJournalIsFinishedAfterTheSkillsRowIsGone) {
  RemovalWorld r;
  DeployEnv env = r.w.env();
  auto unknown = remove_library_entity_journaled(env, "no-such-skill");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  ASSERT_TRUE(remove_library_entity_journaled(env, "s1"));
  // Expecting exactly one row besides the earlier one also shows that the attempt with the unknown
  // id left no journal entry.
  EXPECT_EQ(db::testing::rows(r.w.db(),
                              "SELECT operation_type, phase, status, library_skill_id, last_error "
                              "FROM library_operations WHERE id <> 'earlier'"),
            std::vector<std::string>{"library_remove|database_committed|completed|NULL|NULL"});
}

// The world is built inside the callback, because a run changes it and each injected fault needs
// the same starting state. A fault may end in one of two ways: an error with everything back in
// place, or success with the skill and its targets gone. A state in between fails the test.
TEST(RemoveLibraryEntityTest, FaultSweep) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    RemovalWorld r;
    const TreeSnapshot before = r.w.disk();
    const auto rows_before = r.w.rows();
    auto removed = r.remove(Removal::Full, ops);
    if (!removed) {
      // Folders made for the backups may stay; nothing else changes.
      TreeSnapshot now = r.w.disk();
      // Dropped only if the removal itself created it. The staged library folder must have been
      // moved out again, as anything left inside would still show up in the comparison.
      if (!before.contains(".velmor-backups")) now.erase(".velmor-backups");
      EXPECT_EQ(now, before);
      EXPECT_EQ(r.w.rows(), rows_before);
      return;
    }
    EXPECT_EQ(db::testing::scalar(r.w.db(), "SELECT COUNT(*) FROM library_skills"), "0");
    // Hidden leftovers are not checked here, because a fault during the final clean-up may leave
    // some while the command still succeeds. Only the visible paths must be free.
    for (const stdfs::path& gone : {r.link_target, r.copy_target, r.project_target, r.folder()}) {
      EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(gone))) << gone;
    }
  });
}

}  // namespace
}  // namespace velmor::deploy
