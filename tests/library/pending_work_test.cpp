// Records of work in progress, and settling them at start-up: the old content comes back unless
// the rows say the command committed, records naming places that are not ours are refused with
// nothing moved, and two interrupted operations on one skill unwind newest first.
#include "library_store/pending_work.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "db/download_snapshot_rows.h"
#include "db/rows_fixture.h"
#include "library/pending_work_recovery.h"
#include "skill/manifest.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::snapshot_tree;
using testing::write_file;

// Exercises the records that let an interrupted replace, copy rewrite or move be settled at the
// next start. A test lays out the folders as they stood when the process died, leaves a record on
// disk, runs recover_pending_work and then looks at the folders, the rows and the remaining
// records. The record names the two places and a mark; if the rows already carry the mark, the
// work is finished, otherwise the old content goes back. The fixture holds the paths and rows
// these tests share, and the table tests clear the folders between cases.
std::string read_text(const stdfs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the recovery may touch: the library side and a folder outside it.
std::vector<testing::TreeSnapshot> trees(const stdfs::path& home) {
  return {snapshot_tree(home / "agents"), snapshot_tree(home / "elsewhere")};
}

std::vector<std::string> record_names(const stdfs::path& root) {
  // The empty prefix matches every name, so any stray file in the records folder would show up
  // too.
  return testing::names_with_prefix(library_store::intents_dir(root), "");
}

// Gives each test a home with the library skill "s1" at "demo", builders for records of the two
// kinds of replacement, and a way to leave a record behind. Builders that take folder contents
// also write them to disk, so the order of calls in a test matters.
class PendingWorkTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, because the row is added to its database.
    RowsTest::SetUp();
    add_skill_row("s1", "demo");  // content hash "hash-s1"
  }

  // The library skill "demo" replaced halfway: its old content `old_text` moved to a snapshot,
  // and (when `placed`) the new content already at its place.
  library_store::PendingWork replace_of_demo(const std::string& old_text, bool placed,
                                             library_store::CommitMark mark,
                                             const std::string& new_hash) {
    // The counter gives each snapshot its own folder, so two operations in one test do not
    // overwrite each other's old content.
    const stdfs::path snapshot = snapshots / (".velmor-lib-snapshot-" + std::to_string(++made_));
    write_file(snapshot / "SKILL.md", old_text);
    stdfs::create_directories(root);
    // Without `placed` the skill's folder is left as it is, whether present or absent; the caller
    // decides what stands there. With it, old text "old" becomes "new old" at the place.
    if (placed) {
      stdfs::remove_all(folder);
      write_file(folder / "SKILL.md", "new " + old_text);
    }
    library_store::PendingWork work;
    work.operation = "update";
    work.library_skill_id = "s1";
    work.mark = mark;
    work.mark_value = new_hash;
    work.from = folder;
    work.to = snapshot;
    return work;
  }

  // Writes the record and leaves it behind, as a killed process would.
  void leave_record(const library_store::PendingWork& work) {
    auto record = library_store::record_pending_work(root, work);
    ASSERT_TRUE(record.has_value()) << record.error().text;
    // Dropping the record object may delete its file, which a killed process would never get to
    // do. So the file is copied aside, the object is dropped, and the copy is renamed back to the
    // original name, replacing the file if it is still there.
    const stdfs::path kept =
        record->file().parent_path() / ("copy-" + record->file().filename().string());
    stdfs::copy_file(record->file(), kept);
    const stdfs::path original = record->file();
    { auto dropped = std::move(*record); }
    stdfs::rename(kept, original);
  }

  // Deployment "d1" of "s1": a copy in a project, whose rewrite from the library keeps the old
  // copy as `copy_backup` until its row is written.
  void add_project_copy_row() {
    ASSERT_TRUE(db::insert_deployment(
        db(), db::testing::project_deployment("d1", "s1", project_copy.string(), project.string())));
  }

  // The record of a rewrite of the project copy, writing `new_hash` into the row of `deployment`.
  library_store::PendingWork copy_rewrite(const std::string& deployment,
                                          const std::string& new_hash) const {
    library_store::PendingWork work;
    work.operation = "realign";
    work.library_skill_id = "s1";
    work.deployment_id = deployment;
    // The commit is read from the deployment's row, not from the skill's, so this kind of record
    // also has to say which deployment it means.
    work.mark = library_store::CommitMark::DeploymentHash;
    work.mark_value = new_hash;
    work.from = project_copy;
    work.to = copy_backup;
    return work;
  }

  std::string deployed_hash(const std::string& id) {
    auto rows = db::deployments_of_skill(db(), "s1");
    EXPECT_TRUE(rows.has_value());
    for (const records::DeploymentRecord& row :
         rows.value_or(std::vector<records::DeploymentRecord>{})) {
      if (row.id == id) return row.deployed_hash;
    }
    // An unknown id gives an empty string, which matches none of the hashes the tests expect.
    return {};
  }

  // Members are initialised in the order they are declared, and each path builds on earlier ones;
  // `home_` belongs to the base class and so exists already. Keep a path below those it uses.
  stdfs::path root = home_.root() / "agents" / "skills";
  stdfs::path folder = root / "demo";
  stdfs::path snapshots = home_.root() / "agents" / ".velmor-snapshots";
  stdfs::path project = home_.root() / "work" / "app";
  stdfs::path project_copy = project / ".agents" / "skills" / "demo";
  stdfs::path copy_backup = project_copy.parent_path() / ".velmor-copy-backup-1";
  int made_ = 0;
};

// The record's lifetime is bound to the object: its file is there while the object lives, and on
// destruction it goes only if no content would be left hidden. The first block ends with both
// folders present, the second with the snapshot alone.
TEST_F(PendingWorkTest, ARecordLivesWhileTheWorkRunsAndStaysOnlyWhenContentIsLeftHidden) {
  write_file(folder / "SKILL.md", "old");
  const library_store::PendingWork work =
      replace_of_demo("old", false, library_store::CommitMark::SkillHash, "hash-new");
  {
    auto record = library_store::record_pending_work(root, work);
    ASSERT_TRUE(record.has_value()) << record.error().text;
    const auto found = library_store::read_pending_records(root);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].work.has_value()) << found[0].work.error().text;
    EXPECT_GT(found[0].work->written_ns, 0);
    library_store::PendingWork stamped = work;
    // The time is stamped when the record is written, so it is carried over to the expected value;
    // all other fields must survive the round trip unchanged.
    stamped.written_ns = found[0].work->written_ns;
    EXPECT_EQ(library_store::pending_work_json(*found[0].work),
              library_store::pending_work_json(stamped));
    EXPECT_EQ(library_store::skills_with_pending_work(root), std::vector<std::string>{"s1"});
  }
  EXPECT_TRUE(record_names(root).empty()) << "both places stand: the record goes";

  // Now the snapshot holds the sole copy of the content, and deleting the record would leave
  // nothing that leads back to it.
  stdfs::remove_all(folder);
  { auto record = library_store::record_pending_work(root, work); }
  EXPECT_EQ(record_names(root).size(), 1u) << "the content waits hidden: the record stays";
}

TEST_F(PendingWorkTest, ATruncatedOrIncompleteRecordIsNotParsed) {
  library_store::PendingWork work =
      replace_of_demo("old", false, library_store::CommitMark::SkillHash, "hash-new");
  const std::string whole = library_store::pending_work_json(work);
  // The unchanged text must parse, or the refusals below would prove nothing about the single edit
  // made in each.
  ASSERT_TRUE(library_store::parse_pending_work(whole).has_value());
  auto without = [&](const char* key) {
    auto record = nlohmann::json::parse(whole);
    record.erase(key);
    return record.dump();
  };
  auto with = [&](const char* key, nlohmann::json value) {
    auto record = nlohmann::json::parse(whole);
    record[key] = std::move(value);
    return record.dump();
  };
  // Each text breaks one rule: cut-off JSON, a missing or empty field, an unknown kind or format,
  // or a value that is not an object. Switching the mark to "deploymentHash" fails because this
  // record names no deployment. An empty mark value is refused for a skill hash, while the
  // snapshot-row records in the next test carry one and are honoured.
  const std::string texts[] = {
      whole.substr(0, whole.size() / 2),
      without("to"),
      without("librarySkillId"),
      with("kind", "swap"),
      with("format", 2),
      with("from", ""),
      with("commitMark", "deploymentHash"),
      with("markValue", ""),
      without("writtenAt"),
      "[]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(library_store::parse_pending_work(text).has_value());
  }
}

// The row of "s1" holds "hash-s1". A record that was writing "hash-new" therefore never committed,
// and "old" returns from the snapshot; one that was writing "hash-s1" did commit, so "new old"
// stays and the snapshot is deleted. With the snapshot-row mark, the presence of a row for that
// snapshot decides instead, and the snapshot is then kept because the row refers to it.
TEST_F(PendingWorkTest, AReplaceIsRolledBackOrFinishedByWhatTheRowsSay) {
  struct Case {
    const char* name;
    bool placed;
    library_store::CommitMark mark;
    std::string new_hash;
    bool snapshot_row;
    std::string want_at_place;
    bool snapshot_stays;
  } cases[] = {
      {"killed before the new content landed", false, library_store::CommitMark::SkillHash,
       "hash-new", false, "old", false},
      {"killed before the rows were written", true, library_store::CommitMark::SkillHash,
       "hash-new", false, "old", false},
      {"killed after the rows were written", true, library_store::CommitMark::SkillHash, "hash-s1",
       false, "new old", false},
      {"an update killed before its snapshot row", true, library_store::CommitMark::SnapshotRow, "",
       false, "old", false},
      {"an update killed after its snapshot row", true, library_store::CommitMark::SnapshotRow, "",
       true, "new old", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears folders and records of the previous case; the skill's row is left alone and keeps its
    // hash.
    stdfs::remove_all(home_.root() / "agents");
    const library_store::PendingWork work = replace_of_demo("old", c.placed, c.mark, c.new_hash);
    if (c.snapshot_row) {
      // The row has to name this case's snapshot path, which differs from case to case because of
      // the counter.
      ASSERT_TRUE(db::insert_download_snapshot(
          db(), {"snap-1", folder.string(), work.to.string(), "c", "1", "h", "2", "h2"}));
    }
    leave_record(work);
    const PendingRecovery counts = recover_pending_work(db(), root);
    EXPECT_EQ(read_text(folder / "SKILL.md"), c.want_at_place);
    EXPECT_EQ(stdfs::exists(work.to), c.snapshot_stays);
    EXPECT_TRUE(record_names(root).empty());
    // Exactly one record is settled, in either direction; the content checked above tells which
    // direction it was.
    EXPECT_EQ(counts.rolled_back + counts.finished, 1u);
    if (c.snapshot_row) {
      ASSERT_TRUE(db().execute("DELETE FROM local_download_snapshots"));
    }
  }
}

// A deployment copy being rewritten from the library waits beside its place; the rewrite
// deletes it before the row is written, so once the new copy stands the rewrite is finished and
// its row brought forward to the content it was writing.
TEST_F(PendingWorkTest, ARewrittenCopyIsRestoredUntilTheNewOneStandsThenFinishedWithItsRow) {
  const stdfs::path& copy = project_copy;
  const stdfs::path& backup = copy_backup;
  add_project_copy_row();
  write_file(home_.root() / "reference" / "SKILL.md", "new copy");
  // This has to be the real hash of "new copy". The first and fourth cases both have no backup and
  // differ only in what stands at the place, so the content there must be compared with the hash
  // in the record to tell an untouched copy from a finished rewrite.
  const std::string new_hash =
      skill::build_skill_manifest(home_.root() / "reference")->content_hash;
  const std::string old_row_hash = deployed_hash("d1");
  struct Case {
    const char* name;
    bool old_aside;  // the old copy waits as the backup
    // Null means that nothing stands at the copy's place.
    const char* at_place;
    std::string deployment;
    std::string want;  // at the copy's place
    bool backup_stays;
    bool row_forward;
  } cases[] = {
      {"killed before anything moved", false, "old copy", "d1", "old copy", false, false},
      {"killed before the new copy stood", true, nullptr, "d1", "old copy", false, false},
      {"killed after the new copy stood", true, "new copy", "d1", "new copy", false, true},
      {"killed after the old copy went", false, "new copy", "d1", "new copy", false, true},
      {"a record naming another deployment", true, "new copy", "d2", "new copy", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(project);
    // An earlier case may have brought the row forward, so the old hash is put back before each
    // one.
    ASSERT_TRUE(db().execute("UPDATE skill_deployments SET deployed_hash = ?1 WHERE id = 'd1'",
                             old_row_hash));
    if (c.old_aside) write_file(backup / "SKILL.md", "old copy");
    if (c.at_place) write_file(copy / "SKILL.md", c.at_place);
    leave_record(copy_rewrite(c.deployment, new_hash));
    recover_pending_work(db(), root);
    EXPECT_EQ(read_text(copy / "SKILL.md"), c.want);
    EXPECT_EQ(stdfs::exists(backup), c.backup_stays);
    // The row moves to the new hash only when the new copy stands and the record names this
    // deployment. For "d2", which has no row, the backup stays as well, so no content is lost on
    // the word of a record that fits nothing.
    EXPECT_EQ(deployed_hash("d1"), c.row_forward ? new_hash : old_row_hash);
    // A case may leave its record in place, and a later run would read it again.
    stdfs::remove_all(library_store::intents_dir(root));
  }
}

// At start-up the old copy of a rewrite that was placed goes after start-up: the row is brought
// forward at once, the backup stays until the removals run, and they make the new copy durable
// before they remove it.
TEST_F(PendingWorkTest, AtStartUpAPlacedRewritesOldCopyGoesLaterOnceTheNewOneIsDurable) {
  const stdfs::path& copy = project_copy;
  const stdfs::path& backup = copy_backup;
  add_project_copy_row();
  write_file(backup / "SKILL.md", "old copy");
  write_file(backup / "scripts" / "run.sh", "old");
  write_file(copy / "SKILL.md", "new copy");
  // Here the hash is made up and does not match "new copy". With the old copy set aside and
  // something standing at the place, the rewrite still counts as placed, and the row takes the
  // value from the record.
  leave_record(copy_rewrite("d1", "hash-being-written"));

  fs::DeferredRemovals later;
  testing::FaultyFileOps ops;
  // Passing the list of deferred removals is what postpones the deletion; without it, as in the
  // test above, the backup is gone when the call returns. The row and the record are settled right
  // away in both cases.
  EXPECT_EQ(recover_pending_work(db(), root, {}, &later, platform::system_link_ops(), ops).finished,
            1u);
  EXPECT_EQ(deployed_hash("d1"), "hash-being-written");
  EXPECT_TRUE(record_names(root).empty());
  EXPECT_TRUE(stdfs::exists(backup)) << "removed during start-up";

  later.start(ops);
  // The removals must be done before the folders are examined, so the test waits for them.
  later.wait();
  EXPECT_FALSE(stdfs::exists(backup));
  EXPECT_EQ(read_text(copy / "SKILL.md"), "new copy");
  // Looks at the order of the recorded operations: the new copy must be synced before the backup
  // is removed, or a power loss in between could cost both.
  testing::expect_synced_before_removal(ops, copy, testing::named_with(".velmor-copy-backup-"));
}

TEST_F(PendingWorkTest, ASnapshotWhoseSkillRowIsGoneComesBackToItsPlace) {
  const library_store::PendingWork work =
      replace_of_demo("old", false, library_store::CommitMark::SkillHash, "hash-new");
  leave_record(work);
  // With no row left there is nothing that could show a commit, so the record is treated as
  // uncommitted and the only copy of the content returns to the place.
  ASSERT_TRUE(db().execute("DELETE FROM library_skills WHERE id = 's1'"));
  recover_pending_work(db(), root);
  EXPECT_EQ(read_text(folder / "SKILL.md"), "old");
  EXPECT_FALSE(stdfs::exists(work.to));
}

TEST_F(PendingWorkTest, TwoInterruptedOperationsOnOneSkillUnwindNewestFirst) {
  // The first left "v2" at the place with "v1" in its snapshot; the second moved "v2" aside in
  // turn and placed "v3". Neither wrote its rows.
  const library_store::PendingWork first =
      replace_of_demo("v1", false, library_store::CommitMark::SkillHash, "hash-v2");
  write_file(folder / "SKILL.md", "v2");
  leave_record(first);
  // The pause gives the two records different times, and the order of unwinding depends on those.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));  // written later
  const library_store::PendingWork second =
      replace_of_demo("v2", false, library_store::CommitMark::SkillHash, "hash-v3");
  // The folder is filled by hand because `placed` would have written "new v2" instead of "v3".
  stdfs::remove_all(folder);
  write_file(folder / "SKILL.md", "v3");
  leave_record(second);

  // Undoing the second puts "v2" back over "v3", then undoing the first puts "v1" back over "v2".
  // In the opposite order "v2" would be the last to land, and the oldest content would be lost.
  const PendingRecovery counts = recover_pending_work(db(), root);
  EXPECT_EQ(counts.rolled_back, 2u);
  EXPECT_EQ(read_text(folder / "SKILL.md"), "v1");
  EXPECT_FALSE(stdfs::exists(first.to));
  EXPECT_FALSE(stdfs::exists(second.to));
}

TEST_F(PendingWorkTest, RecordsNamingPlacesThatAreNotOursAreRefusedAndMoveNothing) {
  const stdfs::path elsewhere = home_.root() / "elsewhere";
  struct Case {
    const char* name;
    // Takes a valid record and bends one property of it, so a refusal can be traced to that
    // property.
    std::function<library_store::PendingWork(library_store::PendingWork)> change;
  } cases[] = {
      {"a hidden place outside the private folders",
       [&](library_store::PendingWork w) {
         w.to = elsewhere / ".velmor-lib-snapshot-x";
         return w;
       }},
      {"a hidden place without a hidden name",
       [&](library_store::PendingWork w) {
         w.to = snapshots / "plain";
         return w;
       }},
      {"a skill place outside the library",
       [&](library_store::PendingWork w) {
         w.from = elsewhere / "demo";
         return w;
       }},
      {"relative steps",
       [&](library_store::PendingWork w) {
         // The text begins with the library root but resolves to the folder "elsewhere" beside
         // "agents", so comparing path prefixes alone would let it through.
         w.from = root / ".." / ".." / "elsewhere" / "demo";
         return w;
       }},
      {"a move out of the library",
       [&](library_store::PendingWork w) {
         w.kind = library_store::PendingKind::Move;
         w.to = elsewhere / "demo";
         return w;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(home_.root() / "agents");
    stdfs::remove_all(elsewhere);
    const library_store::PendingWork work =
        c.change(replace_of_demo("old", true, library_store::CommitMark::SkillHash, "hash-new"));
    // Both named places really exist with content. A refusal then comes from where they lie, not
    // from something missing, and any move or deletion would show in the comparison.
    write_file(work.to / "SKILL.md", "hidden");
    write_file(work.from / "SKILL.md", "at the place");
    const auto before = trees(home_.root());
    leave_record(work);
    const auto records = record_names(root);
    const PendingRecovery counts = recover_pending_work(db(), root);
    EXPECT_EQ(counts.refused, 1u);
    // A refused record is kept, not discarded, under the same name.
    EXPECT_EQ(record_names(root), records);
    // The picture was taken before the record was written, so the record has to go before the
    // trees are compared.
    stdfs::remove_all(library_store::intents_dir(root));
    EXPECT_EQ(trees(home_.root()), before);
  }

  // A records folder that is a link is not read through, however good the records there.
  stdfs::remove_all(home_.root() / "agents");
  // This record is valid and would bring "old" back if it were read, since nothing stands at the
  // skill's place.
  const library_store::PendingWork linked =
      replace_of_demo("old", false, library_store::CommitMark::SkillHash, "hash-new");
  leave_record(linked);
  stdfs::create_directories(elsewhere);
  stdfs::rename(library_store::intents_dir(root), elsewhere / "records");
  make_link(elsewhere / "records", library_store::intents_dir(root));
  const auto before_link = trees(home_.root());
  // Not listing the linked folder means that nothing is rolled back and no skill is reported as
  // having pending work.
  EXPECT_EQ(recover_pending_work(db(), root).rolled_back, 0u);
  EXPECT_EQ(trees(home_.root()), before_link);
  EXPECT_TRUE(library_store::skills_with_pending_work(root).empty());
  stdfs::remove_all(elsewhere);

  // A truncated record.
  stdfs::remove_all(home_.root() / "agents");
  write_file(library_store::intents_dir(root) / "00000000000000000001-x.json",
             R"({"format":1,"operation":)");
  // Text that cannot be parsed is counted as refused, and its file stays.
  EXPECT_EQ(recover_pending_work(db(), root).refused, 1u);
  EXPECT_EQ(record_names(root).size(), 1u);
}

TEST_F(PendingWorkTest, ALinkAsTheSnapshotsFolderOrAsTheSnapshotIsNeverUsed) {
  const stdfs::path elsewhere = home_.root() / "elsewhere";
  // The record names the same path in both rounds; the link is either the folder that holds the
  // snapshot or the snapshot itself, so checking just one of the two levels would not be enough.
  for (const bool folder_is_link : {true, false}) {
    SCOPED_TRACE(folder_is_link ? "the snapshots folder" : "the snapshot");
    stdfs::remove_all(home_.root() / "agents");
    stdfs::remove_all(elsewhere);
    write_file(elsewhere / ".velmor-lib-snapshot-1" / "SKILL.md", "not ours");
    if (folder_is_link) {
      make_link(elsewhere, snapshots);
    } else {
      make_link(elsewhere / ".velmor-lib-snapshot-1", snapshots / ".velmor-lib-snapshot-1");
    }
    write_file(folder / "SKILL.md", "new");
    const auto before = trees(home_.root());
    library_store::PendingWork work;
    work.operation = "update";
    work.library_skill_id = "s1";
    // This is the hash the row of "s1" already holds.
    work.mark_value = "hash-s1";
    work.from = folder;
    work.to = snapshots / ".velmor-lib-snapshot-1";
    leave_record(work);
    EXPECT_EQ(recover_pending_work(db(), root).refused, 1u);
    stdfs::remove_all(library_store::intents_dir(root));
    // The tree under "elsewhere" is compared too, so "not ours" must neither be deleted nor moved
    // to the skill's place.
    EXPECT_EQ(trees(home_.root()), before);
  }
}

TEST_F(PendingWorkTest, AnUncommittedMoveGoesBackWithTheLinksThatFollowedIt) {
  add_skill_row("s2", "other");
  // The move has already happened when the record is left: the content is in the space folder and
  // nothing stands at "demo".
  const stdfs::path moved = root / ".spaces" / "ws" / "demo";
  const stdfs::path agent = home_.root() / "claude" / "skills";
  write_file(moved / "SKILL.md", "demo");
  make_link(moved, agent / "demo");
  make_link(root / "other", agent / "other");  // another skill's link, untouched
  ASSERT_TRUE(db::insert_deployment(
      db(), db::testing::agent_deployment("d1", "s1", (agent / "demo").string(), "claude")));
  // A second deployment in the same agent folder shows that links are chosen by skill, not by
  // folder.
  ASSERT_TRUE(db::insert_deployment(
      db(), db::testing::agent_deployment("d2", "s2", (agent / "other").string(), "claude")));
  library_store::PendingWork work;
  work.operation = "relocate";
  work.kind = library_store::PendingKind::Move;
  work.library_skill_id = "s1";
  work.mark = library_store::CommitMark::SkillRelPath;
  // The row of "s1" still says "demo", so this path marks a move whose row was not written.
  work.mark_value = ".spaces/ws/demo";
  work.from = folder;
  work.to = moved;
  leave_record(work);
  EXPECT_EQ(recover_pending_work(db(), root).rolled_back, 1u);
  EXPECT_EQ(read_text(folder / "SKILL.md"), "demo");
  EXPECT_FALSE(stdfs::exists(moved));
  // Moving the folder back alone would leave the agent's link pointing at nothing, so the link has
  // to be turned to the old place as well.
  EXPECT_EQ(stdfs::read_symlink(agent / "demo"), folder);
  EXPECT_EQ(stdfs::read_symlink(agent / "other"), root / "other");
  // No hidden helper entry may remain in the agent's folder after the link was replaced.
  EXPECT_EQ(testing::names_with_prefix(agent, ".velmor-"), std::vector<std::string>{});

  EXPECT_FALSE(stdfs::exists(root / ".spaces")) << "the space folders made for the move go";

  // Committed: the folder stays at its new place.
  stdfs::create_directories(moved.parent_path());
  stdfs::rename(folder, moved);
  // Now the row carries the path given in the record, and the very same record means a finished
  // move.
  ASSERT_TRUE(
      db().execute("UPDATE library_skills SET rel_path = '.spaces/ws/demo' WHERE id = 's1'"));
  leave_record(work);
  EXPECT_EQ(recover_pending_work(db(), root).finished, 1u);
  EXPECT_EQ(read_text(moved / "SKILL.md"), "demo");
  EXPECT_TRUE(record_names(root).empty());
}

// An ingest moves an agent's folder into the library and links its place there before the rows
// are written. Uncommitted, the folder goes back; the record is honoured only when its old place
// lies in a detected agent's skills folder.
TEST_F(PendingWorkTest, AnUncommittedIngestPutsTheFolderBackIntoTheAgentsSkillsFolder) {
  const stdfs::path agent = home_.root() / "claude" / "skills";
  const stdfs::path elsewhere = home_.root() / "elsewhere";
  const stdfs::path moved = root / ".spaces" / "ws" / "notes";
  // The record an ingest of `place` into the space "ws" leaves.
  const auto leave_ingest_record = [&](const stdfs::path& place) {
    library_store::PendingWork work;
    work.operation = "ingest";
    work.kind = library_store::PendingKind::Move;
    // No row exists for this id while the cases run, so each of them is an uncommitted ingest. The
    // last part of the test adds the row.
    work.library_skill_id = "s-new";
    work.mark = library_store::CommitMark::SkillRelPath;
    work.mark_value = ".spaces/ws/notes";
    work.from = place;
    work.to = moved;
    leave_record(work);
  };
  struct Case {
    const char* name;
    stdfs::path place;
    // The detected agents are an input of the recovery. With an empty list even a correct place is
    // refused, because nothing vouches for it.
    std::vector<std::string> agent_dirs;
    bool linked;       // the ingest already linked the place to the library
    bool rolled_back;  // else refused, nothing moved
  } cases[] = {
      {"killed after the move", agent / "notes", {agent.string()}, false, true},
      {"killed after the link", agent / "notes", {agent.string()}, true, true},
      {"a place below the skills folder", agent / "group" / "notes", {agent.string()}, true, true},
      {"the agents not detected", agent / "notes", {}, true, false},
      {"a place outside every agent's folder", elsewhere / "notes", {agent.string()}, true, false},
      {"the skills folder itself", agent, {agent.string()}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(home_.root() / "agents");
    stdfs::remove_all(home_.root() / "claude");
    stdfs::remove_all(elsewhere);
    write_file(moved / "SKILL.md", "notes");
    stdfs::create_directories(c.place.parent_path());
    if (c.linked) make_link(moved, c.place);
    leave_ingest_record(c.place);
    // Taken after the record was left, unlike in the tests above, so this comparison also proves
    // that a refused record is unchanged.
    const auto before = snapshot_tree(home_.root());
    const PendingRecovery counts = recover_pending_work(db(), root, c.agent_dirs);
    if (!c.rolled_back) {
      EXPECT_EQ(counts.refused, 1u);
      EXPECT_EQ(snapshot_tree(home_.root()), before);
      stdfs::remove_all(library_store::intents_dir(root));
      continue;
    }
    EXPECT_EQ(counts.rolled_back, 1u);
    // If the ingest had already linked the place, that link must give way to the real folder;
    // reading the file alone would also succeed through a link.
    EXPECT_FALSE(stdfs::is_symlink(c.place));
    EXPECT_EQ(read_text(c.place / "SKILL.md"), "notes");
    EXPECT_FALSE(stdfs::exists(root / ".spaces")) << "the space folders made for it go";
    EXPECT_TRUE(record_names(root).empty());
  }

  // Committed: the folder stays in the library and the link at its old place stays.
  stdfs::remove_all(agent);
  write_file(moved / "SKILL.md", "notes");
  make_link(moved, agent / "notes");
  // The row's path equals the mark in the record, which makes the ingest a committed one.
  add_skill_row("s-new", ".spaces/ws/notes");
  leave_ingest_record(agent / "notes");
  EXPECT_EQ(recover_pending_work(db(), root, {agent.string()}).finished, 1u);
  EXPECT_EQ(stdfs::read_symlink(agent / "notes"), moved);
  EXPECT_EQ(read_text(moved / "SKILL.md"), "notes");
  EXPECT_TRUE(record_names(root).empty());
}

}  // namespace
}  // namespace velmor::library
