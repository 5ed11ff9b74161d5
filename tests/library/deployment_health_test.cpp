// The deployment health refresh: one table over what can happen to a library folder and a
// deployment's target (each with the health, deployed hash, error, row and files that must
// follow), the rewrite of a behind copy under every single file-system failure, and the re-checks
// that the write-back half makes after the examination.
#include "library/deployment_health.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using records::DeploymentRecord;
using records::DeploymentScope;
using testing::DeployWorld;
using testing::make_link;
using testing::names_with_prefix;
using testing::set_mtime;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

// One library skill "demo" with one deployment whose target the cases change.
struct HealthWorld {
  // Records the library's hash and files before any edit. Tests compare against these later to see
  // whether a copy still has its first content.
  HealthWorld() {
    w.add_skill("s1", "demo");
    old_hash = DeployWorld::hash_of(folder);
    old_tree = snapshot_tree(folder);
  }
  // Rewrites a file with a new modified time, so that no cached manifest vouches for it.
  void rewrite(const stdfs::path& file, const std::string& content) {
    write_file(file, content);
    // Successive rewrites get times 1'700'000'001, 1'700'000'002 and so on, so two edits in one
    // test never share a modified time.
    set_mtime(file, 1'700'000'000 + ++edits, 0);
  }
  void edit_library() { rewrite(folder / "SKILL.md", "# changed in the library"); }
  // The text differs from the one edit_library writes, so applying both leaves the library and the
  // copy unequal.
  void edit_target() { rewrite(target / "SKILL.md", "# edited where it was deployed"); }
  void copy_library_to(const stdfs::path& to) {
    // Clears the place first, so files absent from the library cannot survive from an earlier
    // copy.
    stdfs::remove_all(to);
    stdfs::create_directories(to.parent_path());
    stdfs::copy(folder, to, stdfs::copy_options::recursive);
  }
  // The deployment: a copy of the library as it is now, or a link to it.
  void deploy(DeploymentMode mode, bool project) {
    // Moves the target below a project before anything is written; the change functions and checks
    // then use the same member for both kinds of deployment.
    if (project) target = w.projects / "app" / ".agents" / "skills" / "demo";
    if (mode == DeploymentMode::Copy)
      copy_library_to(target);
    else
      make_link(folder, target);
    DeploymentRecord row = w.agent_row("d1", "s1", target, mode);
    // Correct only while the library is unedited, so deploy() has to run before edit_library().
    row.deployed_hash = old_hash;
    // A project row belongs to no agent instance or tool. Its project id and project root are both
    // the project's path.
    if (project) {
      row.scope = DeploymentScope::Project;
      row.agent_instance_id.reset();
      row.tool_type.reset();
      row.project_id = row.project_root = (w.projects / "app").string();
    }
    w.add_row(row);
  }
  // The skill as the row refresh hands it on: recording the library folder's content now.
  records::LibrarySkillRecord refreshed_skill() {
    auto skill = db::library_skill_by_id(w.db(), "s1");
    EXPECT_TRUE(skill && *skill);
    // Changes a copy of the record, not the database row: the new hash reaches the refresh through
    // the argument alone.
    records::LibrarySkillRecord record = **skill;
    record.content_hash = DeployWorld::hash_of(folder);
    return record;
  }
  // Runs examination and write-back in one go. Tests that need something to happen between the two
  // call the halves themselves.
  std::vector<DeploymentRecord> refresh(platform::FileOps& ops = platform::system_file_ops()) {
    deploy::DeployEnv env = w.env(ops);
    return refresh_deployment_health(env, refreshed_skill(), w.rows_of("s1"));
  }

  // Must stay the first member, since the initialisers of folder and target read from it.
  DeployWorld w;
  stdfs::path folder = w.skill_folder("demo");
  stdfs::path target = w.skills / "demo";
  std::string old_hash;
  TreeSnapshot old_tree;
  int edits = 0;
};

// What the target holds afterwards.
enum class Files { Library, AsChanged };

// Each case deploys, applies one change, refreshes once, and then checks the returned list, the
// stored row and the files separately, because the three are not meant to agree in every column.
TEST(DeploymentHealthTest, EachStateOfLibraryAndTarget) {
  using Change = std::function<void(HealthWorld&)>;
  struct Case {
    const char* name;
    DeploymentMode mode;
    bool project;
    Change change;
    std::optional<DeploymentHealth> want;  // none: the row is deleted and not listed
    bool new_hash;                         // deployed hash becomes the library's new hash
    std::string error_prefix;              // of last_error; "" for none
    // Library: the target equals the library folder afterwards. AsChanged: the refresh has not
    // touched what the case left there.
    Files files;
  };
  const auto link_elsewhere = [](HealthWorld& h) {
    stdfs::remove(h.target);
    make_link(h.w.elsewhere, h.target);
  };
  const auto folder_instead = [](HealthWorld& h) {
    // Removes the link itself; the library folder it leads to stays.
    stdfs::remove(h.target);
    write_file(h.target / "SKILL.md", "a folder the user made");
  };
  const auto file_instead = [](HealthWorld& h) {
    // remove_all does not follow a link, so this serves link and copy cases alike without harming
    // the library.
    stdfs::remove_all(h.target);
    write_file(h.target, "a plain file");
  };
  const auto removed = [](HealthWorld& h) { stdfs::remove_all(h.target); };
  const std::string not_dir = "技能路径不是目录: ";
  const std::string unreadable = "无法读取技能目录 ";
  constexpr auto kCopy = DeploymentMode::Copy;
  constexpr auto kLink = DeploymentMode::Symlink;
  // A copy is judged by three hashes: the recorded one, the library's and its own. If only the
  // library moved on, the copy is rewritten and ends Ok; if only the copy changed it is
  // LocallyModified; if both changed and differ it is Diverged. A link has no content of its own
  // to compare, so editing the library leaves it Ok. A project copy that is gone loses its row
  // only while its project still exists; without the project the row stays as TargetMissing.
  const Case cases[] = {
      {"link in place", kLink, false, [](HealthWorld&) {}, DeploymentHealth::Ok, false, "",
       Files::AsChanged},
      {"link in place, library edited", kLink, false, [](HealthWorld& h) { h.edit_library(); },
       DeploymentHealth::Ok, false, "", Files::AsChanged},
      {"link deleted", kLink, false, removed, DeploymentHealth::TargetMissing, false, "",
       Files::AsChanged},
      {"link to elsewhere", kLink, false, link_elsewhere, DeploymentHealth::LinkBroken, false, "",
       Files::AsChanged},
      {"dangling link", kLink, false,
       [](HealthWorld& h) {
         stdfs::remove(h.target);
         make_link(h.w.home.root() / "gone", h.target);
       },
       DeploymentHealth::LinkBroken, false, "", Files::AsChanged},
      {"link replaced by a folder", kLink, false, folder_instead, DeploymentHealth::LinkReplaced,
       false, "", Files::AsChanged},
      {"link replaced by a file", kLink, false, file_instead, DeploymentHealth::LinkReplaced, false,
       "", Files::AsChanged},
      {"copy untouched", kCopy, false, [](HealthWorld&) {}, DeploymentHealth::Ok, false, "",
       Files::Library},
      {"library edited, copy untouched", kCopy, false, [](HealthWorld& h) { h.edit_library(); },
       DeploymentHealth::Ok, true, "", Files::Library},
      {"project copy behind", kCopy, true, [](HealthWorld& h) { h.edit_library(); },
       DeploymentHealth::Ok, true, "", Files::Library},
      {"copy edited", kCopy, false, [](HealthWorld& h) { h.edit_target(); },
       DeploymentHealth::LocallyModified, false, "", Files::AsChanged},
      {"both edited", kCopy, false,
       [](HealthWorld& h) {
         h.edit_library();
         h.edit_target();
       },
       DeploymentHealth::Diverged, false, "", Files::AsChanged},
      {"copy made equal to the library by hand", kCopy, false,
       [](HealthWorld& h) {
         // Library and copy now agree with each other but not with the recorded hash. That counts
         // as Ok, with no rewrite, and the recorded hash stays the old one.
         h.edit_library();
         h.copy_library_to(h.target);
       },
       DeploymentHealth::Ok, false, "", Files::Library},
      {"behind copy replaced by a link to its old content", kCopy, false,
       [](HealthWorld& h) {
         // Moves the copy away and links to it, so the content seen through the target still has
         // the recorded hash and only the library is newer. The rewrite is then refused because of
         // the link, which leaves the row Behind with that refusal as its error.
         const stdfs::path old = h.w.home.root() / "old-copy";
         stdfs::rename(h.target, old);
         make_link(old, h.target);
         h.edit_library();
       },
       DeploymentHealth::Behind, false, std::string(testing::kForeignLinkRefused),
       Files::AsChanged},
      {"agent copy deleted", kCopy, false, removed, DeploymentHealth::TargetMissing, false,
       unreadable, Files::AsChanged},
      {"project copy deleted", kCopy, true, removed, std::nullopt, false, "", Files::AsChanged},
      {"project copy deleted with its project", kCopy, true,
       [](HealthWorld& h) { stdfs::remove_all(h.w.projects / "app"); },
       DeploymentHealth::TargetMissing, false, unreadable, Files::AsChanged},
      {"project copy replaced by a file", kCopy, true, file_instead,
       DeploymentHealth::TargetMissing, false, not_dir, Files::AsChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so no row, file or announcement carries over.
    HealthWorld h;
    h.deploy(c.mode, c.project);
    c.change(h);
    // Taken after the case's change and before the refresh, to tell the refresh's own writes from
    // the change.
    const TreeSnapshot changed = snapshot_tree(h.target);
    const std::string new_hash = DeployWorld::hash_of(h.folder);
    const DeploymentRecord before = h.w.rows_of("s1").front();

    const std::vector<DeploymentRecord> listed = h.refresh();

    const auto row = h.w.row("d1");
    // For a deleted row there is nothing further to compare, so the case ends here.
    if (!c.want) {
      EXPECT_TRUE(listed.empty());
      EXPECT_FALSE(row);
      continue;
    }
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(row);
    // After "library edited, copy untouched" this is the library's new hash; after "both edited"
    // it is still the old one, since nothing was deployed.
    const std::string want_hash = c.new_hash ? new_hash : h.old_hash;
    EXPECT_EQ(listed[0].health_status, *c.want);
    EXPECT_EQ(listed[0].deployed_hash, want_hash);
    // The returned records carry the new health and hash but the error and check time from before;
    // the stored row below has those updated as well.
    EXPECT_EQ(listed[0].last_error, before.last_error);  // listed as read
    EXPECT_EQ(listed[0].last_checked_at, before.last_checked_at);
    EXPECT_EQ(row->health_status, *c.want);
    EXPECT_EQ(row->deployed_hash, want_hash);
    EXPECT_NE(row->last_checked_at, before.last_checked_at);
    if (c.error_prefix.empty()) {
      EXPECT_EQ(row->last_error, std::nullopt);
    } else {
      ASSERT_TRUE(row->last_error);
      EXPECT_TRUE(row->last_error->starts_with(c.error_prefix)) << *row->last_error;
    }
    switch (c.files) {
      case Files::Library:
        EXPECT_EQ(snapshot_tree(h.target), snapshot_tree(h.folder));
        break;
      case Files::AsChanged:
        EXPECT_EQ(snapshot_tree(h.target), changed);
        break;
    }
    EXPECT_EQ(h.w.announced(h.target), c.new_hash);  // only a rewrite is announced
    EXPECT_TRUE(names_with_prefix(h.target.parent_path(), ".velmor-").empty());
  }
}

TEST(DeploymentHealthTest, ABehindCopyAndItsLibraryFilesAreReadOnceForEveryCopy) {
  HealthWorld h;
  h.deploy(DeploymentMode::Copy, false);
  // Its parent folders do not exist yet; copy_library_to creates them.
  const stdfs::path second = h.w.home.root() / "agent2" / "skills" / "demo";
  h.copy_library_to(second);
  DeploymentRecord row = h.w.agent_row("d2", "s1", second, DeploymentMode::Copy, "agent:2");
  // Both rows record the same old hash, so the single library edit below puts both copies behind,
  // and one refresh has to rewrite the two of them.
  row.deployed_hash = h.old_hash;
  h.w.add_row(row);
  h.edit_library();
  const auto listed = h.refresh();
  ASSERT_EQ(listed.size(), 2u);
  for (const DeploymentRecord& d : listed) EXPECT_EQ(d.health_status, DeploymentHealth::Ok);
  EXPECT_EQ(snapshot_tree(h.target), snapshot_tree(h.folder));
  EXPECT_EQ(snapshot_tree(second), snapshot_tree(h.folder));
  EXPECT_TRUE(h.w.announced(second));  // the latest announcement covers the last target
}

TEST(DeploymentHealthTest, AnUnreadableLibraryFileLeavesBehindCopiesBehindWithoutAnError) {
  HealthWorld h;
  h.deploy(DeploymentMode::Copy, false);
  h.edit_library();
  // A file the library's manifest lists vanishes between the examination and the rewrite.
  deploy::DeployEnv env = h.w.env();
  const auto record = h.refreshed_skill();
  const auto rows = h.w.rows_of("s1");
  // Examination and write-back are called separately to open a gap between them, in which the file
  // can be removed.
  HealthExamination examination = examine_deployments(h.w.library, record, rows);
  ASSERT_TRUE(examination.library_manifest);
  // The manifest from the examination still lists this file, so the rewrite looks for content that
  // is gone.
  stdfs::remove(h.folder / "scripts" / "run.sh");
  db::DeploymentHealthWriter writer(h.w.db());
  const auto listed = apply_deployment_health(env, writer, record, rows, examination);
  ASSERT_EQ(listed.size(), 1u);
  // The copy stays Behind with its old files and no error recorded: the obstacle is in the
  // library, not at this target.
  EXPECT_EQ(listed[0].health_status, DeploymentHealth::Behind);
  EXPECT_EQ(h.w.row("d1")->last_error, std::nullopt);
  EXPECT_EQ(snapshot_tree(h.target), h.old_tree);
}

// In each case the examination finds a state that would lead to a rewrite or to deleting the row,
// and the change made afterwards removes the ground for it.
TEST(DeploymentHealthTest, TheWriteBackChecksAgainWhatMayHaveChangedSinceTheExamination) {
  struct Case {
    const char* name;
    bool project;
    std::function<void(HealthWorld&)> between;  // after the examination, before the write-back
    std::optional<DeploymentHealth> want;
  } const cases[] = {
      {"behind copy edited meanwhile: not overwritten", false,
       [](HealthWorld& h) { h.edit_target(); }, DeploymentHealth::Diverged},
      {"behind copy deleted meanwhile: not recreated", false,
       [](HealthWorld& h) { stdfs::remove_all(h.target); }, DeploymentHealth::TargetMissing},
      {"deleted project copy back meanwhile: the row stays", true,
       [](HealthWorld& h) { h.copy_library_to(h.target); }, DeploymentHealth::TargetMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HealthWorld h;
    h.deploy(DeploymentMode::Copy, c.project);
    // The project case starts from a deleted copy, which marks its row for deletion; the others
    // start from an edited library, which marks the copy for a rewrite.
    if (c.project)
      stdfs::remove_all(h.target);
    else
      h.edit_library();
    const auto record = h.refreshed_skill();
    const auto rows = h.w.rows_of("s1");
    const HealthExamination examination = examine_deployments(h.w.library, record, rows);
    // Comes after the examination, whose result is already fixed and now out of date.
    c.between(h);
    // Includes the change just made, so the last check shows that the write-back wrote nothing at
    // the target.
    const TreeSnapshot changed = snapshot_tree(h.target);
    deploy::DeployEnv env = h.w.env();
    db::DeploymentHealthWriter writer(h.w.db());
    const auto listed = apply_deployment_health(env, writer, record, rows, examination);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].health_status, c.want);
    // For the project copy that came back the health is still TargetMissing: the second look saves
    // the row but does not examine the copy again.
    EXPECT_EQ(h.w.row("d1")->health_status, c.want);
    EXPECT_EQ(snapshot_tree(h.target), changed);
  }
}

TEST(DeploymentHealthTest, ADeniedLookAtAMissingProjectCopyKeepsItsRow) {
  HealthWorld h;
  h.deploy(DeploymentMode::Copy, true);
  stdfs::remove_all(h.target);
  testing::FaultyFileOps ops;
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    // A denied look does not prove that the folder is absent, so it must not lead to deleting the
    // row. The health is still reported as TargetMissing.
    if (call.op == "stat" && call.path == h.target) return EACCES;
    return std::nullopt;
  });
  const auto listed = h.refresh(ops);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].health_status, DeploymentHealth::TargetMissing);
  EXPECT_TRUE(h.w.row("d1"));
}

TEST(DeploymentHealthTest, ARefusedLibraryPathExaminesAndWritesNothing) {
  HealthWorld h;
  h.deploy(DeploymentMode::Copy, false);
  h.edit_library();
  auto record = h.refreshed_skill();
  // This path climbs out of the library, and without a usable library folder there is nothing to
  // compare the copy with.
  record.rel_path = "../demo";
  const auto rows_before = h.w.rows();
  const TreeSnapshot disk = h.w.disk();
  deploy::DeployEnv env = h.w.env();
  // The rows come back just as they were passed in, although the library edit would otherwise have
  // made the copy behind.
  EXPECT_EQ(refresh_deployment_health(env, record, h.w.rows_of("s1")), h.w.rows_of("s1"));
  EXPECT_EQ(h.w.rows(), rows_before);
  EXPECT_EQ(h.w.disk(), disk);
}

TEST(DeploymentHealthTest, RewriteFaultSweep) {
  testing::sweep_faults([](testing::FaultyFileOps& ops) {
    // Each run starts from a new world. The faulty operations are handed only to refresh(), so the
    // set-up is not disturbed by them.
    HealthWorld h;
    h.deploy(DeploymentMode::Copy, false);
    h.edit_library();
    const std::string new_hash = DeployWorld::hash_of(h.folder);
    const auto listed = h.refresh(ops);
    ASSERT_EQ(listed.size(), 1u);
    const auto row = h.w.row("d1");
    ASSERT_TRUE(row);
    // Two outcomes are allowed: the rewrite took effect, with the new hash recorded and the files
    // equal to the library, or it did not, with the old hash, the old files and an error. A
    // mixture of the two fails the test.
    if (listed[0].health_status == DeploymentHealth::Ok) {
      EXPECT_EQ(row->deployed_hash, new_hash);
      EXPECT_EQ(snapshot_tree(h.target), snapshot_tree(h.folder));
      // Only a backup that could not be deleted after the swap may stay, hidden.
      for (const std::string& left : names_with_prefix(h.target.parent_path(), ".velmor-")) {
        EXPECT_TRUE(left.starts_with(".velmor-copy-backup-")) << left;
      }
      // Leaves this run early, because the check after the block allows no hidden leftovers at
      // all.
      return;
    }
    {
      EXPECT_EQ(listed[0].health_status, DeploymentHealth::Behind);
      EXPECT_EQ(row->health_status, DeploymentHealth::Behind);
      EXPECT_EQ(row->deployed_hash, h.old_hash);
      EXPECT_TRUE(row->last_error && !row->last_error->empty());
      // The old copy must be complete at its place again, even if the failing call came in the
      // middle of the swap.
      EXPECT_EQ(snapshot_tree(h.target), h.old_tree);
    }
    EXPECT_TRUE(names_with_prefix(h.target.parent_path(), ".velmor-").empty());
  });
}

}  // namespace
}  // namespace velmor::library
