// Download snapshot rows: recording, and expiring all but the newest snapshots of one skill
// folder with their folders removed on the real disk, never through a link.
#include "library/snapshot_expiry.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "db/db_test_support.h"
#include "db/download_snapshot_rows.h"
#include "db/rows_fixture.h"
#include "support/frozen_dir.h"

namespace velmor::db {
namespace {

namespace stdfs = std::filesystem;
using testing::is_engine_time;
using testing::rows;
using testing::scalar;

// These tests drive insert_download_snapshot and library::expire_download_snapshots against a
// database and a home folder, then compare the rows with what is left on disk. The fixture records
// a snapshot row, makes its folder and then sets the row's time and status. Only active rows of
// the given skill count towards the limit. The surplus is handled newest first, with a row's
// folder removed before the row is marked, so a failure leaves the rest active for a later call.
constexpr std::string_view kSkill = "/lib/alpha";

// Asks about the entry itself and does not follow a link, so a dangling link counts as present.
// The error overload keeps a missing path or a failed lookup from throwing; both give false.
bool present(const stdfs::path& path) {
  std::error_code error;
  return stdfs::exists(stdfs::symlink_status(path, error));
}

class SnapshotExpiryTest : public testing::RowsTest {
 protected:
  stdfs::path snapshots() { return home_.root() / ".velmor-snapshots"; }

  // A snapshot row of `skill` with a folder holding one file; `created_at` as given.
  stdfs::path add_snapshot(const std::string& id, std::string_view created_at,
                           std::string_view skill = kSkill, std::string_view status = "active") {
    const stdfs::path folder = snapshots() / id;
    stdfs::create_directories(folder / "scripts");
    // The temporary stream is closed at the end of this statement, so the file is written out
    // before expiry runs. Nesting it in scripts means that removal has to be recursive.
    std::ofstream(folder / "scripts" / "run.sh") << "echo " << id;
    insert(id, skill, folder.string());
    // The insert sets the status and creation time itself, so both are overwritten here. The
    // arguments bind to ?1, ?2 and ?3 in their own order, not in the order the SQL uses them.
    auto dated = db().execute(
        "UPDATE local_download_snapshots SET created_at = ?2, status = ?3 WHERE id = ?1", id,
        created_at, status);
    EXPECT_TRUE(dated) << (dated ? "" : dated.error().text);
    return folder;
  }

  // Records a row only, without making anything at snapshot_path, so tests can point it at links,
  // files or nothing. It returns void because ASSERT_TRUE needs that; a failure there leaves this
  // helper but not the calling test.
  void insert(const std::string& id, std::string_view skill, const std::string& snapshot_path) {
    auto inserted = insert_download_snapshot(
        db(), DownloadSnapshotRecord{id, std::string(skill), snapshot_path, "cloud-1", "ver-old",
                                     "hash-old", "ver-new", "hash-new"});
    ASSERT_TRUE(inserted) << inserted.error().text;
  }

  std::string status_of(const std::string& id) {
    return column("local_download_snapshots", "status", "id", id);
  }

  std::vector<std::string> snapshot_rows() {
    return rows(db(), "SELECT * FROM local_download_snapshots ORDER BY rowid");
  }
};

TEST_F(SnapshotExpiryTest, RecordedSnapshotIsActiveWithEngineTime) {
  insert("snap-1", kSkill, "/snapshots/.velmor-lib-snapshot-1");

  EXPECT_EQ(rows(db(),
                 "SELECT id, skill_path, snapshot_path, previous_cloud_skill_id, "
                 "previous_version_id, previous_content_hash, installed_version_id, "
                 "installed_content_hash, status, resolved_at FROM local_download_snapshots"),
            std::vector<std::string>{"snap-1|/lib/alpha|/snapshots/.velmor-lib-snapshot-1|cloud-1|"
                                     "ver-old|hash-old|ver-new|hash-new|active|NULL"});
  EXPECT_TRUE(is_engine_time(column("local_download_snapshots", "created_at", "id", "snap-1")));
}

TEST_F(SnapshotExpiryTest, KeepsTheNewestAndExpiresTheRestWithTheirFolders) {
  // Inserted out of time order, so that insertion order cannot stand in for age.
  std::vector<std::pair<std::string, stdfs::path>> active;
  // Twenty-two active rows against a limit of 20 leave a surplus of two: seconds 0 and 1, which
  // become snap-00 and snap-01. The two-digit padding keeps the text order of the times equal to
  // their real order.
  for (int second :
       {5, 0, 21, 1, 13, 2, 20, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19}) {
    const std::string id = fmt::format("snap-{:02}", second);
    active.emplace_back(id, add_snapshot(id, fmt::format("2024-05-01 10:00:{:02}", second)));
  }
  // This row and the next are older than every snap row. They would be the first to go if rows
  // that are not active, or rows of another skill, were counted.
  const stdfs::path rolled_back =
      add_snapshot("rolled", "2024-04-01 00:00:00", kSkill, "rolled_back");
  const stdfs::path neighbour = add_snapshot("neighbour", "2024-04-01 00:00:00", "/lib/beta");

  ASSERT_TRUE(library::expire_download_snapshots(db(), kSkill, 20));

  for (const auto& [id, folder] : active) {
    SCOPED_TRACE(id);
    const bool oldest = id == "snap-00" || id == "snap-01";
    EXPECT_EQ(status_of(id), oldest ? "expired" : "active");
    EXPECT_EQ(present(folder), !oldest);
    const std::string resolved = column("local_download_snapshots", "resolved_at", "id", id);
    if (oldest) {
      EXPECT_TRUE(is_engine_time(resolved)) << resolved;
    } else {
      EXPECT_EQ(resolved, "NULL");
    }
  }
  EXPECT_EQ(status_of("rolled"), "rolled_back");
  EXPECT_TRUE(present(rolled_back));
  EXPECT_EQ(status_of("neighbour"), "active");
  EXPECT_TRUE(present(neighbour));
}

TEST_F(SnapshotExpiryTest, EqualTimesCountTheLaterInsertAsNewer) {
  // Ids run against insertion order, so an order by id would pick other rows.
  for (const std::string id : {"snap-e", "snap-d", "snap-c", "snap-b", "snap-a"}) {
    add_snapshot(id, "2024-05-01 10:00:00");
  }

  ASSERT_TRUE(library::expire_download_snapshots(db(), kSkill, 3));

  // Five rows share one time and three are kept, so the first two inserted, snap-e and snap-d, are
  // the surplus.
  EXPECT_EQ(rows(db(), "SELECT id, status FROM local_download_snapshots ORDER BY rowid"),
            (std::vector<std::string>{"snap-e|expired", "snap-d|expired", "snap-c|active",
                                      "snap-b|active", "snap-a|active"}));
  EXPECT_FALSE(present(snapshots() / "snap-e"));
  EXPECT_FALSE(present(snapshots() / "snap-d"));
  EXPECT_TRUE(present(snapshots() / "snap-c"));
}

TEST_F(SnapshotExpiryTest, NothingChangesWhileWithinTheLimit) {
  for (int i = 0; i < 3; ++i) add_snapshot(fmt::format("snap-{}", i), "2024-05-01 10:00:00");
  const auto before = snapshot_rows();

  // Covers a limit equal to the number of rows, one above it, and SIZE_MAX, which on a 64-bit
  // build does not fit the database's signed 64-bit integers and must still mean that nothing is
  // surplus.
  for (std::size_t keep : {std::size_t{3}, std::size_t{20}, SIZE_MAX}) {
    SCOPED_TRACE(keep);
    ASSERT_TRUE(library::expire_download_snapshots(db(), kSkill, keep));
    EXPECT_EQ(snapshot_rows(), before);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(present(snapshots() / fmt::format("snap-{}", i)));
  }
}

TEST_F(SnapshotExpiryTest, SnapshotPathThatIsNoFolderIsOnlyMarked) {
  const stdfs::path outside = home_.root() / "outside";
  stdfs::create_directories(outside / "inner");
  std::ofstream(outside / "inner" / "keep.txt") << "keep";
  std::ofstream(home_.root() / "plain.txt") << "plain";
  stdfs::create_directories(snapshots());

  struct Case {
    std::string name;
    stdfs::path path;
    bool removed;  // the entry at the path is gone afterwards
  } cases[] = {
      {"link to a folder is unlinked", snapshots() / "dir-link", true},
      {"link to a file stays", snapshots() / "file-link", false},
      {"dangling link stays", snapshots() / "dangling", false},
      {"regular file stays", home_.root() / "plain.txt", false},
      {"missing path", snapshots() / "missing", false},
  };
  stdfs::create_directory_symlink(outside, snapshots() / "dir-link");
  stdfs::create_symlink(outside / "inner" / "keep.txt", snapshots() / "file-link");
  stdfs::create_symlink(home_.root() / "nowhere", snapshots() / "dangling");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool existed = present(c.path);
    insert("snap-" + c.name, kSkill, c.path.string());
    // This second row is the newer one, by time or, within the same second, by insertion. With a
    // limit of 1 it takes the only kept place and makes the case's row the surplus.
    insert("keep-" + c.name, kSkill, (snapshots() / "not-there").string());

    ASSERT_TRUE(library::expire_download_snapshots(db(), kSkill, 1));

    EXPECT_EQ(status_of("snap-" + c.name), "expired");
    EXPECT_EQ(present(c.path), existed && !c.removed);
    // Holds for the folder link too: the link goes, but what it points to is left whole.
    EXPECT_TRUE(stdfs::is_regular_file(outside / "inner" / "keep.txt"));
    // Takes both rows out of the active set, so the limit of 1 in the next case counts just that
    // case's own two rows.
    ASSERT_TRUE(db().execute("UPDATE local_download_snapshots SET status = 'rolled_back'"));
  }
}

TEST_F(SnapshotExpiryTest, RemovalFailureStopsAndLaterCallResumes) {
  for (int i = 1; i <= 5; ++i) {
    add_snapshot(fmt::format("snap-{}", i), fmt::format("2024-05-01 10:00:0{}", i));
  }
  // Surplus newest first: snap-4, snap-3 (cannot be removed), snap-2, snap-1.
  stdfs::create_directories(snapshots() / "snap-3" / "locked");
  std::ofstream(snapshots() / "snap-3" / "locked" / "stuck") << "stuck";
  // The optional lets the freeze end in the middle of the test, through the reset below, and still
  // ends it if an assertion returns early.
  std::optional<velmor::testing::FrozenDir> frozen(std::in_place,
                                                   snapshots() / "snap-3" / "locked");
  if (!frozen->frozen()) GTEST_SKIP() << "cannot make a folder unremovable here";

  auto expired = library::expire_download_snapshots(db(), kSkill, 1);

  ASSERT_FALSE(expired);
  EXPECT_FALSE(expired.error().text.empty());
  // snap-4 went through before the failure at snap-3; snap-2 and snap-1 were not reached. snap-3
  // stays active, which is what lets the later call find it again.
  EXPECT_EQ(rows(db(), "SELECT id, status FROM local_download_snapshots ORDER BY id"),
            (std::vector<std::string>{"snap-1|active", "snap-2|active", "snap-3|active",
                                      "snap-4|expired", "snap-5|active"}));
  EXPECT_FALSE(present(snapshots() / "snap-4"));
  EXPECT_TRUE(present(snapshots() / "snap-3" / "locked" / "stuck"));
  EXPECT_TRUE(present(snapshots() / "snap-2"));

  frozen.reset();
  ASSERT_TRUE(library::expire_download_snapshots(db(), kSkill, 1));
  EXPECT_EQ(rows(db(), "SELECT id, status FROM local_download_snapshots ORDER BY id"),
            (std::vector<std::string>{"snap-1|expired", "snap-2|expired", "snap-3|expired",
                                      "snap-4|expired", "snap-5|active"}));
  EXPECT_FALSE(present(snapshots() / "snap-3"));
  EXPECT_TRUE(present(snapshots() / "snap-5"));
}

TEST_F(SnapshotExpiryTest, FailedMarkStopsWithTheEngineText) {
  for (int i = 1; i <= 3; ++i) {
    add_snapshot(fmt::format("snap-{}", i), fmt::format("2024-05-01 10:00:0{}", i));
  }
  // The trigger has to come after the rows are added, since add_snapshot itself updates them and
  // would be refused as well.
  ASSERT_TRUE(
      db().execute_batch("CREATE TRIGGER refuse_expiry BEFORE UPDATE ON local_download_snapshots "
                         "BEGIN SELECT RAISE(ABORT, 'snapshots are locked'); END;"));

  auto expired = library::expire_download_snapshots(db(), kSkill, 1);

  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().text, "snapshots are locked");
  // The newest surplus folder was already removed before its row could be marked.
  EXPECT_FALSE(present(snapshots() / "snap-2"));
  EXPECT_TRUE(present(snapshots() / "snap-1"));
  EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM local_download_snapshots WHERE status = 'active'"),
            "3");
}

}  // namespace
}  // namespace velmor::db
