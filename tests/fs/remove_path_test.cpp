// Removal without following links: a link is unlinked and whatever it leads to survives, at the
// top and anywhere inside a removed tree, both through the file operations' tree removal and the
// best-effort form, which also ignores a missing path and failures.
#include "fs/remove_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// A folder and a file outside the removed path that links lead to.
struct Outside {
  explicit Outside(const TempDir& dir) : folder(dir / "outside"), file(dir / "outside.md") {
    write_file(folder / "keep.md", "outside content");
    write_file(file, "outside file");
  }
  stdfs::path folder;
  stdfs::path file;
};

TEST(RemovePathTest, NeverFollowsLinks) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& victim, const Outside&)> make;
  } cases[] = {
      {"link to a folder", [](const stdfs::path& v, const Outside& o) { make_link(o.folder, v); }},
      {"link to a file", [](const stdfs::path& v, const Outside& o) { make_link(o.file, v); }},
      {"dangling link", [](const stdfs::path& v, const Outside&) { make_link("gone", v); }},
      {"plain file", [](const stdfs::path& v, const Outside&) { write_file(v, "x"); }},
      {"tree with links inside",
       [](const stdfs::path& v, const Outside& o) {
         write_file(v / "SKILL.md", "skill");
         make_link(o.folder, v / "dir-link");
         make_link(o.file, v / "sub" / "file-link");
         make_link("../..", v / "sub" / "up");
       }},
  };
  for (const bool best_effort : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (best_effort ? ", best effort" : ", tree removal"));
      TempDir dir;
      const Outside outside(dir);
      const auto outside_before = snapshot_tree(outside.folder);
      c.make(dir / "victim", outside);
      // A trailing separator must not make the removal look through a link.
      const stdfs::path victim = (dir / "victim").string() + "/";
      if (best_effort) {
        remove_path_best_effort(victim);
      } else {
        ASSERT_TRUE(platform::system_file_ops().remove_tree(victim).has_value());
      }
      EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "victim")));
      EXPECT_EQ(snapshot_tree(outside.folder), outside_before);
      EXPECT_EQ(snapshot_tree(outside.file).at(""), "file 0644 outside file");
    }
  }
}

TEST(RemovePathTest, BestEffortIgnoresAbsenceAndFailures) {
  TempDir dir;
  const auto missing = platform::system_file_ops().remove_tree(dir / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOENT);
  remove_path_best_effort(dir / "missing");

  write_file(dir / "stuck" / "a.md", "a");
  FaultyFileOps ops;
  ops.fail_when([](const testing::FileCall&) -> std::optional<int> { return EBUSY; });
  remove_path_best_effort(dir / "stuck", ops);
  EXPECT_EQ(ops.count("remove_tree"), 1u);
  EXPECT_TRUE(stdfs::exists(dir / "stuck" / "a.md"));
}

}  // namespace
}  // namespace velmor::fs
