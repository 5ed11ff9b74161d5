// The library listing: a listing without refresh reads only; a refreshed one prunes vanished
// skills, refreshes rows and deployment health and writes them back; neither holds the database
// lock while it hashes, an unchanged library is re-read without reading file content, and rows
// changed by another command while the folders were examined are not overwritten with what was
// examined before.
#include "library/library_listing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "db/db.h"
#include "db/db_test_support.h"
#include "deploy/deploy_world.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using records::LibrarySkillListItem;
using testing::DeployWorld;
using testing::make_link;
using testing::set_mtime;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

// Counts the files whose content manifest builds read while it lives, and runs `on_read` first.
class ContentReads {
 public:
  // The observer captures `this`, so the object has to stay where it is; its mutex already rules
  // out copying and moving. Only files read after this point are counted.
  explicit ContentReads(std::function<void(const stdfs::path&)> on_read = {})
      : on_read_(std::move(on_read)) {
    skill::TEST_set_content_read_observer([this](const stdfs::path& file) {
      // The hook runs before the mutex is taken, so a hook that waits holds up neither files() nor
      // the recording of another read.
      if (on_read_) on_read_(file);
      std::lock_guard lock(mutex_);
      files_.push_back(file);
    });
  }
  // Clears the observer whichever object set it, so two of these must not overlap: the end of one
  // would silence the other.
  ~ContentReads() { skill::TEST_set_content_read_observer({}); }
  std::vector<stdfs::path> files() {
    std::lock_guard lock(mutex_);
    return files_;
  }

 private:
  std::function<void(const stdfs::path&)> on_read_;
  std::mutex mutex_;
  std::vector<stdfs::path> files_;
};

// A library of skills in a DeployWorld, listed through a database state of its own on the same
// database file.
struct ListingWorld {
  // The listing gets its own connection behind a lock, while the tests prepare and check rows
  // through w.db(). What they read there is what the listing really stored in the file.
  ListingWorld() {
    auto opened = db::open_database(w.home.root() / "data");
    EXPECT_TRUE(opened) << opened.error().text;
    state.emplace(std::move(*opened));
  }
  // A skill whose row sorts at `order` in the list.
  void add_skill(const std::string& id, const std::string& rel_path, int order) {
    w.add_skill(id, rel_path);
    // Order 1 becomes "2024-01-01 00:00:00". The number goes in as a single digit, so orders 1 to
    // 9 give well-formed dates that sort as text.
    EXPECT_TRUE(w.db().execute("UPDATE library_skills SET created_at = ?2 WHERE id = ?1", id,
                               "2024-01-0" + std::to_string(order) + " 00:00:00"));
  }
  void copy_deployment(const std::string& id, const std::string& skill, const stdfs::path& target,
                       bool project = false) {
    stdfs::create_directories(target.parent_path());
    stdfs::copy(w.skill_folder(rel_of(skill)), target, stdfs::copy_options::recursive);
    auto row = w.agent_row(id, skill, target, DeploymentMode::Copy, "agent:" + id);
    // The hash is taken from the copy just made, so the deployment starts out unmodified. A later
    // edit at the target is then a difference from deployed_hash.
    row.deployed_hash = DeployWorld::hash_of(target);
    if (project) {
      row.scope = records::DeploymentScope::Project;
      row.agent_instance_id.reset();
      row.tool_type.reset();
      // Three steps up from the target: projects/app/.agents/skills/kept gives projects/app. A
      // project target therefore has to lie exactly that deep below its project.
      row.project_id = row.project_root = target.parent_path().parent_path().parent_path().string();
    }
    w.add_row(row);
  }
  void link_deployment(const std::string& id, const std::string& skill, const stdfs::path& target) {
    make_link(w.skill_folder(rel_of(skill)), target);
    w.add_row(w.agent_row(id, skill, target, DeploymentMode::Symlink, "agent:" + id));
  }
  // Reads the path from the skill's row, so add_skill has to come before any deployment of that
  // skill.
  std::string rel_of(const std::string& skill) {
    return db::testing::scalar(w.db(),
                               "SELECT rel_path FROM library_skills WHERE id = '" + skill + "'");
  }
  void rewrite(const stdfs::path& file, const std::string& content) {
    write_file(file, content);
    // Every rewrite gets a second of its own, first 1700000001, then 1700000002. Two edits made in
    // quick succession, even of equal length, still differ in modified time from each other.
    set_mtime(file, 1'700'000'000 + ++edits, 0);
  }
  Result<std::vector<LibrarySkillListItem>> list(bool refresh,
                                                 std::optional<std::string> owner = std::nullopt) {
    ListingEnv env{*state, w.library, w.suppression};
    return list_library_entries(env, owner, refresh);
  }
  std::vector<std::string> ids(const std::vector<LibrarySkillListItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.skill.id);
    return out;
  }

  // Members are destroyed in reverse order, so the listing's connection closes before the world
  // that owns the home folder goes.
  DeployWorld w;
  std::optional<db::DatabaseState> state;
  int edits = 0;
};

TEST(LibraryListingTest, WithoutRefreshNothingIsWrittenAndVanishedFoldersAreListedWithoutTimes) {
  ListingWorld l;
  l.add_skill("s2", "second", 2);
  l.add_skill("s1", ".spaces/team/first", 1);
  l.add_skill("s3", "vanished", 3);
  l.copy_deployment("d1", "s1", l.w.skills / "first");
  l.link_deployment("d2", "s1", l.w.home.root() / "agent2" / "skills" / "first");
  l.rewrite(l.w.skill_folder(".spaces/team/first") / "SKILL.md", "# edited in the library");
  // Both sides of d1 now differ from the hashes in the rows. The Ok expected below is therefore
  // the stored value and not the result of a comparison.
  l.rewrite(l.w.skills / "first" / "SKILL.md", "# edited at the target");
  stdfs::remove_all(l.w.skill_folder("vanished"));
  // Rows and disk are recorded after the last edit and removal, so any difference found later was
  // made by the listing itself.
  const auto rows = l.w.rows();
  const TreeSnapshot disk = l.w.disk();

  auto items = l.list(false);
  ASSERT_TRUE(items) << items.error().text;
  EXPECT_EQ(l.ids(*items), (std::vector<std::string>{"s1", "s2", "s3"}));
  EXPECT_EQ(l.w.rows(), rows);
  EXPECT_EQ(l.w.disk(), disk);
  const LibrarySkillListItem& first = (*items)[0];
  EXPECT_EQ(first.library_path, (l.w.library / ".spaces/team/first").string());
  ASSERT_EQ(first.deployments.size(), 2u);
  EXPECT_EQ(first.deployments[0].health_status, DeploymentHealth::Ok);  // as stored
  EXPECT_TRUE(first.modified_at_ms);
  // With the folder gone there is nothing to take times from. The skill is still listed because
  // pruning belongs to a refresh.
  EXPECT_EQ((*items)[2].created_at_ms, std::nullopt);
  EXPECT_EQ((*items)[2].modified_at_ms, std::nullopt);
  for (const auto& item : *items) {
    EXPECT_EQ(item.attribution, std::nullopt);
    EXPECT_EQ(item.action_state, records::ActionState::CanUpload);
    EXPECT_EQ(item.listing_sync_state, records::ListingSyncState::NotUploaded);
    EXPECT_EQ(item.source, records::LibrarySkillSource::Local);
  }
}

TEST(LibraryListingTest, RefreshPrunesRefreshesAndRechecksEveryDeployment) {
  ListingWorld l;
  l.add_skill("s1", "kept", 1);
  l.add_skill("s2", "vanished", 2);
  l.add_skill("s3", "behind-a-link", 3);
  const stdfs::path behind = l.w.skills / "kept";
  const stdfs::path deleted = l.w.projects / "app" / ".agents" / "skills" / "kept";
  const stdfs::path modified = l.w.projects / "app" / ".agents" / "skills" / "vanished";
  const stdfs::path vanished_link = l.w.home.root() / "agent2" / "skills" / "vanished";
  // This copy is left unedited while the library moves ahead of it. The refresh is expected to
  // rewrite it to the new content, not just to mark it as behind.
  l.copy_deployment("d1", "s1", behind);
  l.copy_deployment("d2", "s1", deleted, true);
  l.copy_deployment("d3", "s2", modified, true);
  l.link_deployment("d4", "s2", vanished_link);
  l.rewrite(l.w.skill_folder("kept") / "SKILL.md", "---\nname: Kept now\n---\n");
  stdfs::remove_all(deleted);
  stdfs::remove_all(l.w.skill_folder("vanished"));
  // The added file makes the copy differ from its deployed_hash. Pruning s2 then has to drop the
  // row but leave the folder, which the snapshot below pins down.
  write_file(modified / "mine.md", "the project's own work");
  const TreeSnapshot modified_copy = snapshot_tree(modified);
  // A library folder standing as a link, even a dangling one, is not pruned.
  stdfs::remove_all(l.w.skill_folder("behind-a-link"));
  make_link(l.w.home.root() / "gone", l.w.skill_folder("behind-a-link"));
  // Recording starts before the listing, and the messages are later compared as a whole list: the
  // deleted project copy has to give its one line and pruning s2 none.
  db::testing::LogRecorder log("velmor_lib::commands::library::ingest");

  auto items = l.list(true);
  ASSERT_TRUE(items) << items.error().text;
  EXPECT_EQ(l.ids(*items), (std::vector<std::string>{"s1", "s3"}));
  // Taken from the folder itself, so the returned item, the stored row and the deployment are each
  // compared with the disk and not just with one another.
  const std::string new_hash = DeployWorld::hash_of(l.w.skill_folder("kept"));
  const LibrarySkillListItem& kept = (*items)[0];
  EXPECT_EQ(kept.skill.content_hash, new_hash);
  EXPECT_EQ(kept.skill.title, "Kept now");
  EXPECT_EQ(
      db::testing::scalar(l.w.db(), "SELECT content_hash FROM library_skills WHERE id = 's1'"),
      new_hash);
  ASSERT_EQ(kept.deployments.size(), 1u);  // the deleted project copy lost its row
  EXPECT_EQ(kept.deployments[0].health_status, DeploymentHealth::Ok);
  EXPECT_EQ(kept.deployments[0].deployed_hash, new_hash);
  EXPECT_EQ(snapshot_tree(behind), snapshot_tree(l.w.skill_folder("kept")));
  EXPECT_FALSE(l.w.row("d2"));
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"项目副本已被外部删除，清理部署记录: " + deleted.string()});
  // The vanished skill went with its link; its modified project copy stayed, without a row.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(vanished_link)));
  EXPECT_EQ(snapshot_tree(modified), modified_copy);
  EXPECT_EQ(db::testing::scalar(l.w.db(),
                                "SELECT COUNT(*) FROM skill_deployments "
                                "WHERE library_skill_id = 's2'"),
            "0");
  // Index 1 is s3, since s2 was pruned. Its link leads nowhere, so it keeps its place in the list
  // but has no creation time.
  EXPECT_EQ((*items)[1].created_at_ms, std::nullopt);
}

TEST(LibraryListingTest, ALibraryRootThatIsNoFolderPrunesNothing) {
  for (const char* kind : {"missing", "file", "dangling link"}) {
    SCOPED_TRACE(kind);
    ListingWorld l;
    l.add_skill("s1", "demo", 1);
    l.link_deployment("d1", "s1", l.w.skills / "demo");
    // The skill's folder goes with the root, so judged alone s1 would look vanished and would lose
    // its row and its link. The state of the root has to be checked first.
    stdfs::remove_all(l.w.library);
    if (std::string_view(kind) == "file") write_file(l.w.library, "not a folder");
    if (std::string_view(kind) == "dangling link") make_link(l.w.home.root() / "gone", l.w.library);
    auto items = l.list(true);
    ASSERT_TRUE(items) << items.error().text;
    ASSERT_EQ(l.ids(*items), std::vector<std::string>{"s1"});
    EXPECT_EQ((*items)[0].deployments.size(), 1u);
    EXPECT_TRUE(stdfs::is_symlink(l.w.skills / "demo"));
  }
}

TEST(LibraryListingTest, TheAccountsLinksGiveTheStates) {
  ListingWorld l;
  l.add_skill("s1", "demo", 1);
  const std::string hash =
      db::testing::scalar(l.w.db(), "SELECT content_hash FROM library_skills WHERE id = 's1'");
  // For u1 the content equals the base hash while the cloud's latest hash is "newer": nothing
  // changed here and something changed there, which gives CanUpdate. The u2 row has all three
  // equal.
  for (auto [owner, workspace, type, base, latest] :
       {std::tuple{"u1", "w-b", "team", hash, std::string("newer")},
        std::tuple{"u2", "w-a", "personal", hash, hash}}) {
    ASSERT_TRUE(l.w.db().execute(
        "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
        "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
        "latest_cloud_hash, created_at, updated_at) VALUES ('s1', ?1, 'c-' || ?1, ?2, ?3, 'v1', "
        "?4, 'v2', ?5, 'now', 'now')",
        owner, workspace, type, base, latest));
  }
  auto items = l.list(true, "u1");
  ASSERT_TRUE(items) << items.error().text;
  const LibrarySkillListItem& item = items->front();
  ASSERT_TRUE(item.attribution);
  EXPECT_EQ(item.attribution->owner_user_id, "u1");
  // The workspaces of both accounts are listed, not just those of u1, and in sorted order: w-b was
  // inserted first.
  EXPECT_EQ(item.attribution_workspace_ids, (std::vector<std::string>{"w-a", "w-b"}));
  EXPECT_EQ(item.action_state, records::ActionState::CanUpdate);
  EXPECT_EQ(item.listing_sync_state, records::ListingSyncState::Synced);
  EXPECT_EQ(item.source, records::LibrarySkillSource::Team);

  // An account without a link of its own gets no attribution, yet still sees the workspaces the
  // others have linked the skill to.
  auto other = l.list(false, "u3");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->front().attribution, std::nullopt);
  EXPECT_EQ(other->front().attribution_workspace_ids, (std::vector<std::string>{"w-a", "w-b"}));
}

TEST(LibraryListingTest, ARefusedRelPathFailsEveryListingAndKeepsWhatWasWritten) {
  ListingWorld l;
  l.add_skill("s1", "demo", 1);
  l.copy_deployment("d1", "s1", l.w.skills / "demo");
  // Gives the refresh something to store for s1, so the checks at the end can tell a kept write
  // from one that never happened.
  l.rewrite(l.w.skill_folder("demo") / "SKILL.md", "# new");
  ASSERT_TRUE(l.w.db().execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
      "created_at, updated_at) VALUES ('bad', 'x', 'a/../x', 'x', 'h', '{}', '2024-02-01', "
      "'now')"));
  for (bool refresh : {false, true}) {
    SCOPED_TRACE(refresh);
    auto items = l.list(refresh);
    ASSERT_FALSE(items);
    EXPECT_EQ(items.error().text, "非法 rel_path: a/../x");
  }
  EXPECT_EQ(l.w.row("d1")->health_status, DeploymentHealth::Ok);
  // The refresh returned an error for the other row, but the new hash of s1 is in the database: a
  // refused path does not undo the work on the rest.
  EXPECT_EQ(
      db::testing::scalar(l.w.db(), "SELECT content_hash FROM library_skills WHERE id = 's1'"),
      DeployWorld::hash_of(l.w.skill_folder("demo")));
}

TEST(LibraryListingTest, AnUnchangedLibraryIsRefreshedWithoutReadingFileContent) {
  ListingWorld l;
  for (int i = 1; i <= 3; ++i) {
    const std::string id = "s" + std::to_string(i);
    l.add_skill(id, "skill" + std::to_string(i), i);
    l.copy_deployment("c" + id, id, l.w.skills / ("skill" + std::to_string(i)));
    l.link_deployment("l" + id, id, l.w.home.root() / "agent2" / "skills" / id);
  }
  // This first refresh fills the manifest cache. It runs before an observer is set, so its own
  // reads are not counted.
  ASSERT_TRUE(l.list(true));
  {
    // The inner block ends this observer before the edit, so the second one starts with an empty
    // list and is not cleared by the first one's destructor.
    ContentReads reads;
    ASSERT_TRUE(l.list(true));
    EXPECT_TRUE(reads.files().empty());
  }
  const stdfs::path edited = l.w.skill_folder("skill2") / "scripts" / "run.sh";
  l.rewrite(edited, "#!/bin/sh\necho changed\n");
  ContentReads reads;
  auto items = l.list(true);
  ASSERT_TRUE(items);
  // The edited library file; the behind copy, rewritten, is read again by the next listing.
  EXPECT_EQ(reads.files(), std::vector<stdfs::path>{stdfs::canonical(edited)});
  // Index 1 is skill2, by its order of 2. Its copy still held the old script, and the same listing
  // brought it up to date.
  EXPECT_EQ((*items)[1].deployments[0].health_status, DeploymentHealth::Ok);
}

// Whether the database lock can be had within a second, asked from another thread; the probe
// threads are joined when the set goes.
class LockProbes {
 public:
  explicit LockProbes(db::DatabaseState& state) : state_(state) {}
  ~LockProbes() {
    // A probe that timed out is still waiting for the lock, so this has to run after the listing
    // has let go of it. Destroying a thread that was not joined would end the process.
    for (std::thread& t : threads_) t.join();
  }
  bool lock_is_free() {
    // Shared with the thread because this function can return after a second while the probe still
    // waits. The promise then has to outlive the call for the late set_value.
    auto taken = std::make_shared<std::promise<void>>();
    auto got = taken->get_future();
    threads_.emplace_back([this, taken] {
      // The guard lasts only to the end of the thread's function, so a successful probe hands the
      // lock straight back to the listing.
      auto guard = state_.lock();
      taken->set_value();
    });
    return got.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  }

 private:
  db::DatabaseState& state_;
  std::vector<std::thread> threads_;
};

TEST(LibraryListingTest, FoldersAreHashedWithoutHoldingTheDatabaseLock) {
  ListingWorld l;
  for (int i = 1; i <= 3; ++i) {
    const std::string id = "s" + std::to_string(i);
    const std::string name = "skill" + std::to_string(i);
    l.add_skill(id, name, i);
    l.copy_deployment("c" + id, id, l.w.skills / name);
    // New modified times: no cached manifest vouches for these files any more.
    l.rewrite(l.w.skill_folder(name) / "SKILL.md", "# library " + id);
    l.rewrite(l.w.skills / name / "scripts" / "run.sh", "echo copy " + id);
  }
  // Counted in the hook and checked after the listing, so a busy lock does not break off the read.
  // Being atomic, it holds whichever thread does the reading.
  std::atomic<int> held{0};
  {
    // Declared before `reads`, whose hook uses it: the observer is removed first, then the probes
    // are joined, by which time the listing has returned.
    LockProbes probes(*l.state);
    ContentReads reads([&](const stdfs::path&) {
      if (!probes.lock_is_free()) ++held;
    });
    ASSERT_TRUE(l.list(true));
    // Three skills with one edited file in the library and one in the copy make six. The number
    // also shows that the hook ran, so a count of zero below means something.
    EXPECT_EQ(reads.files().size(), 6u);  // the rewritten file of each library folder and copy
  }
  EXPECT_EQ(held.load(), 0);
}

TEST(LibraryListingTest, RowsChangedWhileFoldersWereExaminedAreExaminedAgain) {
  ListingWorld l;
  l.add_skill("s1", "first", 1);
  l.add_skill("s2", "second", 2);
  l.copy_deployment("d1", "s1", l.w.skills / "first");
  l.copy_deployment("d2", "s2", l.w.skills / "second");
  // The cached manifest of this folder no longer fits, so its files must be read, and that read is
  // the moment at which the hook strikes.
  l.rewrite(l.w.skill_folder("second") / "SKILL.md", "# second, edited");
  const stdfs::path first = l.w.skill_folder("first");
  // The first skill's content as a pull from its copy will leave it, made ready beforehand.
  const stdfs::path pulled = l.w.home.root() / "pulled";
  stdfs::copy(first, pulled, stdfs::copy_options::recursive);
  write_file(pulled / "pulled.md", "taken from the project");
  // Worked out before the observer is set and before the lock is taken, so the other command only
  // has to rename folders and change rows.
  const std::string pulled_hash = DeployWorld::hash_of(pulled);
  std::once_flag once;
  // While the second skill's folder is read, another command takes that content into the first
  // skill and removes the second skill's deployment.
  auto pull = [&](const stdfs::path& file) {
    // Paths such as ".../second/SKILL.md" pass, whether in the library or in the copy; the once
    // flag below lets just the first of them start the change.
    if (file.string().find("/second/") == std::string::npos) return;
    std::call_once(once, [&] {
      // The read waits in join() until the other command is done, so the change falls in the
      // middle of the examination. This can finish only if the listing does not hold the lock
      // while it reads.
      std::thread([&] {
        auto guard = l.state->lock();
        ASSERT_TRUE(guard);
        // The old folder has to be moved away first, since a folder cannot be renamed onto one
        // that is not empty. Both renames and both statements happen under one lock, so a listing
        // that takes it sees all of them or none.
        stdfs::rename(first, l.w.home.root() / "old-first");
        stdfs::rename(pulled, first);
        ASSERT_TRUE((**guard).execute(
            "UPDATE library_skills SET content_hash = ?1, title = 'pulled' WHERE id = 's1'",
            pulled_hash));
        ASSERT_TRUE((**guard).execute("DELETE FROM skill_deployments WHERE id = 'd2'"));
      }).join();
    });
  };
  ContentReads reads(pull);
  // What the listing learned about the first skill before the pull is out of date when it comes to
  // write. Storing it would put the old hash and title back over the pulled ones.
  auto items = l.list(true);
  ASSERT_TRUE(items) << items.error().text;
  EXPECT_EQ(DeployWorld::hash_of(first), pulled_hash);
  EXPECT_EQ(db::testing::scalar(l.w.db(),
                                "SELECT content_hash || title FROM library_skills "
                                "WHERE id = 's1'"),
            pulled_hash + "pulled");
  EXPECT_EQ((*items)[0].skill.content_hash, pulled_hash);
  EXPECT_EQ((*items)[0].deployments[0].health_status, DeploymentHealth::Ok);  // rewritten
  EXPECT_EQ(snapshot_tree(l.w.skills / "first"), snapshot_tree(first));
  // The deployment removed in the meantime must not come back, neither in the returned item nor
  // through a health result written for it.
  EXPECT_TRUE((*items)[1].deployments.empty());
}

}  // namespace
}  // namespace velmor::library
