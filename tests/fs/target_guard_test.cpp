// Overlapping source and target: the same path as written, a target inside the source (also
// once resolved, also below folders that do not exist yet), a source inside the target, and the
// targets that pass; links at the target are not followed.
#include "fs/target_guard.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// The source folder lib/a and the agents folder hold a link to each other: agents/into-source
// leads to the source's sub folder, and out-link inside the source leads to agents. Following
// either link would turn the expected answer around, so these cases show that the link's own place
// is what counts.
class TargetGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(source / "SKILL.md", "skill");
    write_file(dir / "agents" / "keep.md", "x");
    make_link(source / "sub", dir / "agents" / "into-source");
    stdfs::create_directories(source / "sub");
    make_link(dir / "agents", source / "out-link");
  }
  // source is initialised from dir, and members are built in the order they are declared, so dir
  // has to come first.
  TempDir dir;
  stdfs::path source = dir / "lib" / "a";
};

TEST_F(TargetGuardTest, RefusesOverlapsWithTheirTexts) {
  const std::string s = source.string();
  const auto inside = [&](const stdfs::path& target) {
    return fmt::format("目标 {} 位于源 {} 内部，拒绝操作以避免无限递归", target.string(), s);
  };
  const auto contains = [&](const stdfs::path& target) {
    return fmt::format("源 {} 位于目标 {} 内部，拒绝操作以避免误删源", s, target.string());
  };
  struct Case {
    const char* name;
    stdfs::path source;
    stdfs::path target;
    std::string want;
  } cases[] = {
      {"same path with a trailing separator", source, s + "/",
       fmt::format("源与目标为同一路径 {}，拒绝操作", s)},
      {"same path with doubled separators", source, (dir / "lib").string() + "//a",
       fmt::format("源与目标为同一路径 {}，拒绝操作", s)},
      {"equal only once resolved", source, dir / "lib" / "x" / ".." / "a", ""},
      {"existing folder inside", source, source / "sub", inside(source / "sub")},
      {"missing target inside", source, source / "new", inside(source / "new")},
      {"missing folders on the way inside", source, source / "no" / "such" / "target",
       inside(source / "no" / "such" / "target")},
      {"missing folders, then back up inside", source, source / "no" / ".." / "b",
       inside(source / "no" / ".." / "b")},
      {"link at the target, inside the source", source, source / "out-link",
       inside(source / "out-link")},
      {"source inside the target", source, dir / "lib", contains(dir / "lib")},
      {"source inside the target's root", source, dir.path(), contains(dir.path())},
  };
  // "equal only once resolved" needs the folder x for the path to resolve.
  stdfs::create_directories(dir / "lib" / "x");
  // The target lib/x/../a resolves to the source itself, yet the text expected is the one for a
  // target inside the source, with the path quoted unresolved. The index 2 counts rows from the
  // top, so a row added above that case has to move this number too.
  cases[2].want = inside(cases[2].target);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto guarded = guard_source_target(c.source, c.target);
    ASSERT_FALSE(guarded.has_value());
    EXPECT_EQ(guarded.error().text, c.want);
  }
}

TEST_F(TargetGuardTest, PassesTargetsApart) {
  const stdfs::path targets[] = {
      dir / "agents" / "a",              // missing, parent exists
      dir / "agents" / "keep.md",        // an existing file elsewhere
      dir / "nowhere" / "deeper" / "a",  // unrelated, missing folders on the way
      dir / "agents" / "into-source",    // a link into the source is not followed
      dir / "lib" / "ab",                // a sibling whose name begins alike
  };
  // The row lib/ab needs a comparison by whole path parts: as plain text lib/a is a prefix of it,
  // though the folders are siblings.
  for (const stdfs::path& target : targets) {
    SCOPED_TRACE(target.string());
    const auto guarded = guard_source_target(source, target);
    // The text is streamed only when the expectation fails, so error() is not read while guarded
    // holds a value.
    EXPECT_TRUE(guarded.has_value()) << guarded.error().text;
  }
}

TEST_F(TargetGuardTest, MissingSourceIsRefused) {
  const stdfs::path missing = dir / "lib" / "gone";
  const auto guarded = guard_source_target(missing, dir / "agents" / "gone");
  ASSERT_FALSE(guarded.has_value());
  const std::string prefix = "源 " + missing.string() + " 不存在或不可访问: ";
  EXPECT_TRUE(guarded.error().text.starts_with(prefix)) << guarded.error().text;
  EXPECT_GT(guarded.error().text.size(), prefix.size());
}

TEST_F(TargetGuardTest, LenientCanonicalForm) {
  make_link(dir / "lib", dir / "alias");
  const stdfs::path resolved_lib = stdfs::canonical(dir / "lib");
  // The parent folder is resolved and the last name is kept as it is: alias/new becomes lib/new
  // though new does not exist, and out-link stays out-link instead of turning into agents. A
  // parent that is missing, or a path ending in .. or without a last name, gives nullopt.
  struct Case {
    stdfs::path path;
    std::optional<stdfs::path> want;
  } cases[] = {
      {dir / "alias" / "new", resolved_lib / "new"},
      {dir / "alias" / "a", resolved_lib / "a"},
      {source / "out-link", stdfs::canonical(source) / "out-link"},
      {dir / "missing" / "new", std::nullopt},
      {dir / "lib" / "..", std::nullopt},
      {"/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(canonicalize_lenient(c.path), c.want);
  }
}

TEST_F(TargetGuardTest, ChangesNothingOnDisk) {
  testing::FaultyFileOps ops;
  (void)guard_source_target(source, source / "no" / "such" / "target", ops);
  (void)guard_source_target(source, dir / "agents" / "into-source", ops);
  // One call above is refused and the other passes, and both may make only these queries, which
  // read and do not write.
  for (const auto& call : ops.log()) {
    SCOPED_TRACE(call.op);
    EXPECT_TRUE(call.op == "lstat" || call.op == "canonical" || call.op == "stat");
  }
  // Looks at the disk itself, so a folder made without going through ops is noticed too.
  EXPECT_FALSE(stdfs::exists(source / "no"));
}

}  // namespace
}  // namespace velmor::fs
