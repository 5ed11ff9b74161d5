// Clearing a target by its kind: links go and their targets stay, real folders go with their
// content (links inside unlinked, not followed), real files are never removed; each failure
// carries its own text.
#include "deploy/deployed_path_removal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// SetUp makes the library folder and the outside file, while each test creates `target` itself.
// `dir` must stay declared ahead of the paths, whose initialisers use it.
class DeployedPathRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(library / "SKILL.md", "library skill");
    write_file(dir / "notes.md", "notes");
    library_before = snapshot_tree(library);
  }
  // The library folder and the outside file survive every removal.
  void expect_outside_untouched() {
    // The snapshot holds kind, mode and content, so a changed permission is noticed as well as a
    // lost file. For a single file the entry is keyed by the empty relative path.
    EXPECT_EQ(snapshot_tree(library), library_before);
    EXPECT_EQ(snapshot_tree(dir / "notes.md").at(""), "file 0644 notes");
  }
  TempDir dir;
  stdfs::path library = dir / "lib" / "skill";
  stdfs::path target = dir / "agent" / "skill";
  testing::TreeSnapshot library_before;
};

// The rows share one target path, which works because each successful removal leaves it free for
// the next row. The kind is passed in by the caller, so the table states it beside the entry it
// describes.
TEST_F(DeployedPathRemovalTest, RemovesLinksAndFoldersButNothingTheyLeadTo) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path&)> make;
    PathKind kind;
  } cases[] = {
      {"link to the library folder", [&](const stdfs::path& t) { make_link(library, t); },
       PathKind::LinkToSource},
      {"foreign link to a file", [&](const stdfs::path& t) { make_link(dir / "notes.md", t); },
       PathKind::ForeignLink},
      {"dangling link", [&](const stdfs::path& t) { make_link(dir / "gone", t); },
       PathKind::ForeignLink},
      {"real folder holding links",
       [&](const stdfs::path& t) {
         // One link leads to a folder and one, a level deeper, to a file. Following either would
         // delete the library skill or notes.md, which the check after the removal would notice.
         write_file(t / "SKILL.md", "copy");
         make_link(library, t / "lib-link");
         make_link(dir / "notes.md", t / "deep" / "notes-link");
       },
       PathKind::RealDir},
      {"nothing there", [](const stdfs::path&) {}, PathKind::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(target);
    const auto removed = remove_deployed_path(target, c.kind);
    ASSERT_TRUE(removed.has_value()) << removed.error().text;
    // symlink_status looks at the entry itself. A plain exists(target) follows links and would
    // report a dangling link that is still there as gone.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(target)));
    expect_outside_untouched();
  }
}

TEST_F(DeployedPathRemovalTest, NeverRemovesARealFile) {
  write_file(target, "user's file");
  const auto removed = remove_deployed_path(target, PathKind::RealFile);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().text, "拒绝移除真实文件 " + target.string());
  EXPECT_EQ(snapshot_tree(target).at(""), "file 0644 user's file");
}

// Three rows fail on the same unlink call yet expect two texts: the wording for a directory link
// depends on what the link leads to, not on its PathKind. A file link and a dangling one, both
// ForeignLink, share the other wording.
TEST_F(DeployedPathRemovalTest, FailuresCarryTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path&)> make;
    PathKind kind;
    const char* failing_op;
    std::string prefix;
  } cases[] = {
      {"link unreadable", [&](const stdfs::path& t) { make_link(library, t); },
       PathKind::LinkToSource, "lstat", "无法读取链接 "},
      {"link to a folder stays", [&](const stdfs::path& t) { make_link(library, t); },
       PathKind::LinkToSource, "unlink", "无法移除目录链接 "},
      {"link to a file stays", [&](const stdfs::path& t) { make_link(dir / "notes.md", t); },
       PathKind::ForeignLink, "unlink", "无法移除链接 "},
      {"dangling link stays", [&](const stdfs::path& t) { make_link(dir / "gone", t); },
       PathKind::ForeignLink, "unlink", "无法移除链接 "},
      {"folder stays", [&](const stdfs::path& t) { write_file(t / "SKILL.md", "copy"); },
       PathKind::RealDir, "remove_tree", "无法移除目录 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's target survived its failed removal and would be in the way of the next
    // one.
    stdfs::remove_all(dir / "agent");
    c.make(target);
    FaultyFileOps ops;
    // The returned errno makes the matching call fail, and nullopt lets a call through. Only the
    // named operation fails, so the error must come from that step.
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (call.op == c.failing_op) return EACCES;
      return std::nullopt;
    });
    const auto removed = remove_deployed_path(target, c.kind, ops);
    ASSERT_FALSE(removed.has_value());
    const std::string prefix = c.prefix + target.string() + ": ";
    EXPECT_TRUE(removed.error().text.starts_with(prefix)) << removed.error().text;
    // Something must follow the colon, so an error that drops the system's reason fails here even
    // though its prefix is right.
    EXPECT_GT(removed.error().text.size(), prefix.size());
    EXPECT_TRUE(stdfs::exists(stdfs::symlink_status(target)));
    expect_outside_untouched();
  }
}

}  // namespace
}  // namespace velmor::deploy
