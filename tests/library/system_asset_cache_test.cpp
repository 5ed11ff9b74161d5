// The system asset cache: lookups that only trust a regular file under the expected digest, file
// writes through a temporary sibling that never stays behind, and the row upsert.
#include "library/system_asset_cache.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"
#include "db/system_asset_rows.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// This has the length of a SHA-256 in hex but is not the digest of any content used here. The
// lookup hits with it all the same, so it compares the expected digest with the stored one and
// does not hash the file.
const std::string kDigest(64, 'd');

class SystemAssetCacheTest : public db::testing::RowsTest {
 protected:
  // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
  // test that called it.
  void add_row(const stdfs::path& local_path, const std::string& sha256 = kDigest) {
    ASSERT_TRUE(db::upsert_system_asset(db(), "skill_icon", "Icon 01", sha256, "https://h/x.png",
                                        local_path.string()));
  }
  std::vector<std::string> asset_rows() {
    return db::testing::rows(db(), "SELECT * FROM system_asset_cache ORDER BY rowid");
  }
  TempDir dir;
};

TEST_F(SystemAssetCacheTest, LookupTrustsOnlyARegularFileUnderTheExpectedDigest) {
  const stdfs::path file = dir / "cache" / kDigest;
  write_file(file, "picture");
  write_file(dir / "elsewhere", "picture");
  // The cases share one file and one row and run in order, each arranging the disk on top of what
  // the one before left. Reordering them changes what they test.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string expected_digest;
    bool hit;
  } cases[] = {
      {"regular file", [] {}, kDigest, true},
      {"another digest expected", [] {}, std::string(64, 'e'), false},
      {"file deleted", [&] { stdfs::remove(file); }, kDigest, false},
      {"link to a file",
       [&] {
         // The previous case has already deleted the file. stdfs::remove just returns false for a
         // missing path, so this line also works if the case runs on its own.
         stdfs::remove(file);
         make_link(dir / "elsewhere", file);
       },
       kDigest, false},
      {"folder",
       [&] {
         // Removing a link deletes the link and not its target, which frees the name for a folder.
         stdfs::remove(file);
         stdfs::create_directory(file);
       },
       kDigest, false},
  };
  // The row is written once and stays the same throughout, so apart from the expected digest only
  // the state of the disk decides between hit and miss.
  add_row(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto found = lookup_system_asset(db(), "skill_icon", "Icon 01", c.expected_digest);
    EXPECT_EQ(found.has_value(), c.hit);
    if (c.hit) {
      EXPECT_EQ(*found, file);
    }
  }
  EXPECT_FALSE(lookup_system_asset(db(), "skill_icon", "Icon 02", kDigest));
  EXPECT_FALSE(lookup_system_asset(db(), "user_avatar", "Icon 01", kDigest));
}

TEST_F(SystemAssetCacheTest, LookupTreatsADatabaseErrorAsAMiss) {
  write_file(dir / "f", "x");
  add_row(dir / "f");
  // The file stays on disk and its row was valid, so the miss can only come from the failing
  // query.
  ASSERT_TRUE(db().execute_batch("DROP TABLE system_asset_cache"));
  EXPECT_FALSE(lookup_system_asset(db(), "skill_icon", "Icon 01", kDigest));
}

TEST_F(SystemAssetCacheTest, UpsertReplacesTheRowAndMakesItTheSystemsAgain) {
  add_row("/old/path", std::string(64, '1'));
  // The row is turned into a user's own upload with an old fetch time, so that each column the
  // upsert has to reset starts with a value that differs from the wanted one.
  ASSERT_TRUE(
      db().execute("UPDATE system_asset_cache SET origin = 'custom', owner_user_id = 'u', "
                   "original_filename = 'me.png', fetched_at = '2000-01-01 00:00:00'"));
  ASSERT_TRUE(db::upsert_system_asset(db(), "skill_icon", "Icon 01", kDigest, "https://h/new.png",
                                      "/new/path"));
  // A different key must add a row, while the upsert above must reuse the existing one. Together
  // that makes 2 rows, not 3.
  ASSERT_TRUE(db::upsert_system_asset(db(), "skill_icon", "Icon 02", kDigest, "u2", "p2"));
  const auto rows = asset_rows();
  ASSERT_EQ(rows.size(), 2u);
  auto row = db::system_asset_row(db(), "skill_icon", "Icon 01");
  // Two layers are checked: that the query worked, and that it found a row. Both must hold before
  // the fields are read through the double dereference.
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((*row)->sha256, kDigest);
  EXPECT_EQ((*row)->local_path, "/new/path");
  EXPECT_EQ(column("system_asset_cache", "url", "asset_key", "Icon 01"), "https://h/new.png");
  EXPECT_EQ(column("system_asset_cache", "origin", "asset_key", "Icon 01"), "system");
  EXPECT_EQ(column("system_asset_cache", "owner_user_id", "asset_key", "Icon 01"), "NULL");
  EXPECT_EQ(column("system_asset_cache", "original_filename", "asset_key", "Icon 01"), "NULL");
  const std::string fetched = column("system_asset_cache", "fetched_at", "asset_key", "Icon 01");
  // The new time comes from the database engine and can't be predicted, so the test checks that it
  // changed and has the engine's format.
  EXPECT_NE(fetched, "2000-01-01 00:00:00");
  EXPECT_TRUE(db::testing::is_engine_time(fetched));
}

TEST(SystemAssetFileTest, WritesTheFileWithItsParentsAndLeavesNoTemporaryFile) {
  TempDir dir;
  const stdfs::path cache = dir / "data" / "system-assets";
  const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G'};
  // The second round finds the target already there. Writing the same digest again must succeed
  // and end in the same tree.
  for (int round = 0; round < 2; ++round) {
    auto written = write_system_asset_file(cache, kDigest, bytes);
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(*written, cache / kDigest);
  }
  // The whole folder is compared, so a temporary sibling left behind would show up as an extra
  // entry. In the expected text the hex escape ends before P, which is not a hex digit.
  EXPECT_EQ(snapshot_tree(cache),
            (testing::TreeSnapshot{{"", "dir"}, {kDigest, "file 0644 \x89PNG"}}));
}

TEST(SystemAssetFileTest, EachFailureIsNamedAndLeavesNoTemporaryFile) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  struct Case {
    const char* name;
    const char* op;  // the call that fails
    std::string prefix;
  } cases[] = {
      {"folder", "make_dir", "创建缓存目录失败: "},
      {"temporary file", "write_file", "写入缓存文件失败: "},
      {"rename", "rename", "提交缓存文件失败: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultyFileOps ops;
    // Each call of the named operation fails and all others go through to the real file system, so
    // the steps before the failing one really happen.
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (call.op == c.op) return ENOSPC;
      return std::nullopt;
    });
    auto written = write_system_asset_file(dir / "cache", kDigest, bytes, ops);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().text.starts_with(c.prefix)) << written.error().text;
    // The prefix names the step. Something must follow it, namely the cause, whose wording is not
    // fixed here.
    EXPECT_GT(written.error().text.size(), c.prefix.size());
    const auto tree = snapshot_tree(dir / "cache");
    // An empty snapshot is what remains when the cache folder could not be made. In the other two
    // cases the folder exists but must hold nothing.
    EXPECT_TRUE(tree.empty() || tree == (testing::TreeSnapshot{{"", "dir"}}));
  }
}

TEST(SystemAssetFileTest, AFolderAtTheTargetIsLeftAloneAndFailsTheCommit) {
  TempDir dir;
  // A file can't be renamed over a folder, so the write succeeds and the failure comes at the last
  // step. The tree below then shows that the temporary file was removed again and that the folder
  // kept its content.
  stdfs::create_directories(dir / "cache" / kDigest / "inside");
  auto written = write_system_asset_file(dir / "cache", kDigest, std::vector<uint8_t>{1});
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().text.starts_with("提交缓存文件失败: "));
  EXPECT_EQ(snapshot_tree(dir / "cache"),
            (testing::TreeSnapshot{{"", "dir"}, {kDigest, "dir"}, {kDigest + "/inside", "dir"}}));
}

// Renaming onto a link replaces the link itself, whereas opening the target for writing would
// follow it and overwrite the file outside. The cache ends with a regular file and "outside" keeps
// its text.
TEST(SystemAssetFileTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  TempDir dir;
  write_file(dir / "outside", "keep me");
  make_link(dir / "outside", dir / "cache" / kDigest);
  auto written =
      write_system_asset_file(dir / "cache", kDigest, std::vector<uint8_t>{'n', 'e', 'w'});
  ASSERT_TRUE(written) << written.error().text;
  EXPECT_EQ(snapshot_tree(dir / "cache"),
            (testing::TreeSnapshot{{"", "dir"}, {kDigest, "file 0644 new"}}));
  EXPECT_EQ(snapshot_tree(dir / "outside"), (testing::TreeSnapshot{{"", "file 0644 keep me"}}));
}

}  // namespace
}  // namespace velmor::library
