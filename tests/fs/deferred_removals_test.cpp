// Leftovers removed after start-up: every noted entry goes once the removals are waited for, a
// link inside is unlinked without touching what it leads to, an entry that cannot be removed is
// passed over, entries noted after a start wait for the next one, and content an entry is the
// last other copy of is synced before the entry goes.
#include "fs/deferred_removals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::write_file;

std::string read_file(const stdfs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DeferredRemovalsTest, NotedEntriesGoOnceWaitedForAndLinksAreNotFollowed) {
  const testing::TempDir dir;
  write_file(dir / "outside" / "keep.txt", "not ours");
  write_file(dir / "half" / "scripts" / "run.sh", "#!");
  testing::make_link(dir / "outside", dir / "half" / "link");
  write_file(dir / "file", "x");
  write_file(dir / "later" / "SKILL.md", "x");

  DeferredRemovals later;
  later.add(dir / "half");
  later.add(dir / "missing");  // already gone: passed over, the rest still goes
  later.add(dir / "file");
  later.start();
  later.add(dir / "later");
  later.wait();
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "half")));
  EXPECT_FALSE(stdfs::exists(dir / "file"));
  EXPECT_EQ(read_file(dir / "outside" / "keep.txt"), "not ours");
  EXPECT_TRUE(stdfs::exists(dir / "later")) << "noted after the start";

  later.start();
  later.wait();
  EXPECT_FALSE(stdfs::exists(dir / "later"));
}

// An entry that is the last other copy of content goes only after that content is synced; an
// entry noted twice is removed once.
TEST(DeferredRemovalsTest, KeptContentIsSyncedFirstAndAnEntryNotedTwiceGoesOnce) {
  const testing::TempDir dir;
  write_file(dir / "backup" / "SKILL.md", "old");
  write_file(dir / "copy" / "SKILL.md", "new");
  DeferredRemovals later;
  later.add(dir / "backup", dir / "copy");
  later.add(dir / "backup", dir / "copy");
  testing::FaultyFileOps ops;
  later.start(ops);
  later.wait();
  EXPECT_FALSE(stdfs::exists(dir / "backup"));
  EXPECT_EQ(read_file(dir / "copy" / "SKILL.md"), "new");
  testing::expect_synced_before_removal(ops, dir / "copy", testing::named_with("backup"));
  const auto removals = std::count_if(ops.log().begin(), ops.log().end(), [&](const auto& call) {
    return call.op == "remove_tree" && call.path == dir / "backup";
  });
  EXPECT_EQ(removals, 1);
}

}  // namespace
}  // namespace velmor::fs
