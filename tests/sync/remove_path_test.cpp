// Removal without following links: a link is unlinked and whatever it leads to survives, at the
// top and anywhere inside a removed tree; the failing form stops at the first failure, the
// best-effort form removes everything it can.
#include "sync/remove_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "support/faulty_file_ops.h"
#include "support/tree_snapshot.h"
#include "sync/fixture_tree.h"

namespace velmor::sync {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// A folder and a file outside the removed path that links lead to.
struct Outside {
  // Gives both targets known content, so a removal that went through a link shows up as a missing
  // or changed file.
  explicit Outside(const TempDir& dir) : folder(dir / "outside"), file(dir / "outside.md") {
    write_file(folder / "keep.md", "outside content");
    write_file(file, "outside file");
  }
  fs::path folder;
  fs::path file;
};

TEST(RemovePathTest, NeverFollowsLinks) {
  // Each case creates its own kind of entry at the victim path. All five run against both forms,
  // each time in a new TempDir, so no run sees what another left.
  struct Case {
    const char* name;
    std::function<void(const fs::path& victim, const Outside&)> make;
  } cases[] = {
      {"link to a folder", [](const fs::path& v, const Outside& o) { make_link(o.folder, v); }},
      {"link to a file", [](const fs::path& v, const Outside& o) { make_link(o.file, v); }},
      {"dangling link", [](const fs::path& v, const Outside&) { make_link("gone", v); }},
      {"plain file", [](const fs::path& v, const Outside&) { write_file(v, "x"); }},
      {"tree with links inside",
       [](const fs::path& v, const Outside& o) {
         write_file(v / "SKILL.md", "skill");
         make_link(o.folder, v / "dir-link");
         make_link(o.file, v / "sub" / "file-link");
         // Resolved from victim/sub, this leads to the folder that holds the victim and the
         // outside entries. Following it would reach them all, and the victim again.
         make_link("../..", v / "sub" / "up");
       }},
  };
  for (const bool best_effort : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (best_effort ? ", best effort" : ", failing form"));
      TempDir dir;
      const Outside outside(dir);
      const auto outside_before = snapshot_tree(outside.folder);
      c.make(dir / "victim", outside);
      if (best_effort) {
        remove_path_best_effort(dir / "victim");
      } else {
        ASSERT_TRUE(remove_path(dir / "victim").has_value());
      }
      // symlink_status looks at the link itself. A plain exists check would answer false for a
      // dangling link that was still there, and the test would pass wrongly.
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "victim")));
      EXPECT_EQ(snapshot_tree(outside.folder), outside_before);
      // The snapshot of a single file has one entry, under the empty path. If the file is gone,
      // at() throws and the test fails.
      EXPECT_EQ(snapshot_tree(outside.file).at(""), "file 0644 outside file");
    }
  }
}

TEST(RemovePathTest, MissingPathFailsOnlyInTheFailingForm) {
  TempDir dir;
  const auto removed = remove_path(dir / "missing");
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error(), ENOENT);
  // The best-effort form reports nothing, so the check is that it returns normally and leaves the
  // parent folder in place.
  remove_path_best_effort(dir / "missing");
  EXPECT_TRUE(fs::exists(dir.path()));
}

TEST(RemovePathTest, FailingFormStopsBestEffortGoesOn) {
  // The file that will fail sits beside a sibling in the same folder, with another folder and a
  // top-level file elsewhere, so the result shows how far each form gets.
  const auto build = [](const TempDir& dir) {
    write_file(dir / "victim" / "a" / "stuck.md", "stuck");
    write_file(dir / "victim" / "a" / "other.md", "other");
    write_file(dir / "victim" / "b" / "c.md", "c");
    write_file(dir / "victim" / "top.md", "top");
  };
  // Gives an errno for the unlink of stuck.md and nothing for other calls, so a single removal is
  // refused.
  const auto stuck = [](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "unlink" && call.path.filename() == "stuck.md") return EACCES;
    return std::nullopt;
  };
  {
    TempDir dir;
    build(dir);
    FaultyFileOps ops;
    ops.fail_when(stuck);
    const auto removed = remove_path(dir / "victim", ops);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error(), EACCES);
    // Only the stuck file is checked. Folder listings come in no fixed order, so which of the
    // other entries went before the failure is left open.
    EXPECT_TRUE(fs::exists(dir / "victim" / "a" / "stuck.md"));
  }
  {
    TempDir dir;
    build(dir);
    FaultyFileOps ops;
    ops.fail_when(stuck);
    // other.md, b and top.md must go despite the failure. The folders a and victim stay because a
    // folder that still has an entry cannot be removed.
    remove_path_best_effort(dir / "victim", ops);
    // Only the stuck file and the folders holding it remain.
    EXPECT_EQ(snapshot_tree(dir / "victim"), (testing::TreeSnapshot{
                                                 {"", "dir"},
                                                 {"a", "dir"},
                                                 {"a/stuck.md", "file 0644 stuck"},
                                             }));
  }
}

}  // namespace
}  // namespace velmor::sync
