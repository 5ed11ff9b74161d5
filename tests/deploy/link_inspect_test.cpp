// What occupies a target, read without following links: the kinds for missing paths, real
// folders and files, FIFOs, and links written every way that does or does not lead to the
// expected library folder, including dangling ones.
#include "deploy/link_inspect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// Each test gets a fresh tree holding the expected library folder, another folder and a plain
// file. Nothing is placed under agent here; the tests put their own targets there.
class LinkInspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(source / "SKILL.md", "skill");
    write_file(dir / "other" / "SKILL.md", "other");
    write_file(dir / "file.md", "file");
    // Gives the source a second spelling: alias/skill and lib/skill are the same folder. Comparing
    // path text alone would call them different.
    make_link(dir / "lib", dir / "alias");
  }
  TempDir dir;
  stdfs::path source = dir / "lib" / "skill";
  stdfs::path agent = dir / "agent";
};

// A link is ours if it resolves to the same folder as the expected source, however it is spelled.
// A dangling link can't be resolved, so only stored text identical to the expected path counts:
// lib/x/../deleted stays foreign although it names the same place as lib/deleted.
TEST_F(LinkInspectTest, ClassifiesEveryKindOfEntry) {
  const std::string s = source.string();
  const stdfs::path deleted = dir / "lib" / "deleted";
  struct Case {
    const char* name;
    // Every case has to set this, as the loop dereferences it. Relative text counts from the
    // link's own folder: with the link in agent, "../lib/skill" leads to lib/skill.
    std::optional<std::string> link_to;  // make the target a link storing this text
    // Without a value there is nothing to compare with, so even a link to the real source is
    // foreign.
    std::optional<stdfs::path> expected;
    PathKind want;
  } cases[] = {
      {"absolute link to the source", s, source, PathKind::LinkToSource},
      {"stored with a trailing separator", s + "/", source, PathKind::LinkToSource},
      {"stored with doubled separators", (dir / "lib").string() + "//skill", source,
       PathKind::LinkToSource},
      {"relative link resolving to the source", "../lib/skill", source, PathKind::LinkToSource},
      {"through another link", (dir / "alias" / "skill").string(), source, PathKind::LinkToSource},
      {"expected spelled through a link", s, dir / "alias" / "skill", PathKind::LinkToSource},
      {"dangling, stored exactly as expected", deleted.string(), deleted, PathKind::LinkToSource},
      {"dangling, spelled differently", (dir / "lib" / "x" / ".." / "deleted").string(), deleted,
       PathKind::ForeignLink},
      {"link to another folder", (dir / "other").string(), source, PathKind::ForeignLink},
      {"link to the source's parent", (dir / "lib").string(), source, PathKind::ForeignLink},
      {"link to a file", (dir / "file.md").string(), source, PathKind::ForeignLink},
      {"letter case differs", (dir / "lib" / "SKILL").string(), source, PathKind::ForeignLink},
      {"link without an expected source", s, std::nullopt, PathKind::ForeignLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the file name, so names must be unique and contain no slash.
    const stdfs::path target = agent / c.name;
    make_link(*c.link_to, target);
    // The kind is compared by name below, so a failure prints a readable word and not an enum
    // number.
    const auto kind = inspect_link(target, c.expected);
    ASSERT_TRUE(kind.has_value()) << kind.error().text;
    EXPECT_EQ(path_kind_name(*kind), path_kind_name(c.want));
  }
}

// Whatever isn't a link is classified by its own type, and the expected source makes no
// difference; each path is therefore tried with and without one. A path below a plain file fails
// with ENOTDIR, not ENOENT, and still counts as Absent.
TEST_F(LinkInspectTest, ClassifiesWhatIsNotALink) {
  stdfs::create_directories(agent / "real-folder");
  write_file(agent / "real-file", "x");
  // Neither a folder nor a regular file, yet it has to come out as RealFile. Opening a FIFO for
  // reading can block, so the target must be classified without being opened.
  ASSERT_EQ(mkfifo((agent / "pipe").c_str(), 0644), 0);
  struct Case {
    stdfs::path path;
    PathKind want;
  } cases[] = {
      {agent / "missing", PathKind::Absent},
      {dir / "no-such-folder" / "skill", PathKind::Absent},
      {dir / "file.md" / "below", PathKind::Absent},
      {agent / "real-folder", PathKind::RealDir},
      {agent / "real-file", PathKind::RealFile},
      {agent / "pipe", PathKind::RealFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    for (const auto& expected :
         {std::optional<stdfs::path>(source), std::optional<stdfs::path>()}) {
      const auto kind = inspect_link(c.path, expected);
      ASSERT_TRUE(kind.has_value()) << kind.error().text;
      EXPECT_EQ(path_kind_name(*kind), path_kind_name(c.want));
    }
  }
}

// If the target can't be looked at, its kind is unknown and the caller gets an error. Once it is
// known to be a link, a later failure gives the cautious answer, ForeignLink.
TEST_F(LinkInspectTest, UnreadableTargetIsAnErrorButUnreadableLinkIsForeign) {
  make_link(source, agent / "skill");
  {
    FaultyFileOps ops;
    // The first file call is the lstat of the target. EACCES, unlike a missing path, must not be
    // taken for Absent.
    ops.fail_at(1, EACCES);
    const auto kind = inspect_link(agent / "skill", source, ops);
    ASSERT_FALSE(kind.has_value());
    const std::string prefix = "无法读取目标 " + (agent / "skill").string() + ": ";
    EXPECT_TRUE(kind.error().text.starts_with(prefix)) << kind.error().text;
    EXPECT_GT(kind.error().text.size(), prefix.size());
  }
  for (const char* op : {"read_link", "lstat"}) {
    SCOPED_TRACE(op);
    FaultyFileOps ops;
    size_t seen = 0;
    // The first lstat classifies; a failure of the second look or of reading the link only
    // means the link cannot be proven to be ours.
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      // The counter moves only when the operation matches, because the second half of the
      // condition is skipped otherwise. So read_link fails on its first call and lstat on its
      // second, after the target has been classified as a link.
      if (call.op == op && ++seen == (std::string(op) == "lstat" ? 2u : 1u)) return EIO;
      return std::nullopt;
    });
    const auto kind = inspect_link(agent / "skill", source, ops);
    ASSERT_TRUE(kind.has_value()) << kind.error().text;
    EXPECT_EQ(path_kind_name(*kind), "ForeignLink");
  }
}

// Other tests compare kinds through these names, so two kinds sharing one name would hide a wrong
// result there.
TEST(PathKindTest, NamesAreTheOnesMessagesPrint) {
  struct Case {
    PathKind kind;
    std::string_view name;
  } cases[] = {
      {PathKind::Absent, "Absent"},           {PathKind::LinkToSource, "LinkToSource"},
      {PathKind::ForeignLink, "ForeignLink"}, {PathKind::RealDir, "RealDir"},
      {PathKind::RealFile, "RealFile"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_kind_name(c.kind), c.name);
}

}  // namespace
}  // namespace velmor::deploy
