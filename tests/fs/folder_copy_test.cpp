// Copying folders file by file: folders and regular files with their modes, no links and no
// special files, same-named files overwritten and others kept, and each failure's text.
#include "fs/folder_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/remove_tree.h"
#include "support/deep_folder.h"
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
using testing::TreeSnapshot;
using testing::write_file;

// Builds a source holding each kind of entry the copy treats differently: files with three
// different modes, an empty folder, three links and a pipe. Each test starts from a fresh one.
class FolderCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(source / "SKILL.md", "skill");
    write_file(source / "scripts" / "run.sh", "#!/bin/sh", 0755);
    write_file(source / "private.md", "mine", 0600);
    stdfs::create_directories(source / "empty");
    write_file(dir / "elsewhere" / "x.md", "outside");
    // The links lead to a folder outside, to a file inside and to nothing. None may appear in the
    // copy, neither as a link nor as what it leads to.
    make_link(dir / "elsewhere", source / "dir-link");
    make_link("SKILL.md", source / "file-link");
    make_link("gone", source / "dangling");
    // Opening a pipe for reading normally waits for a writer, so a copy that treated it as a file
    // could hang here instead of failing.
    ASSERT_EQ(mkfifo((source / "pipe").c_str(), 0644), 0);
  }
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  TempDir dir;
  stdfs::path source = dir / "source";
  // None of these three levels exists at first, so the copy has to create the missing parents too.
  stdfs::path destination = dir / "dest" / "deeper" / "copy";
  // Keys are paths below the root, with "" for the root itself. Files show mode and content,
  // folders only their kind, so folder modes are not compared.
  const TreeSnapshot copied{
      {"", "dir"},        {"SKILL.md", "file 0644 skill"},
      {"empty", "dir"},   {"private.md", "file 0600 mine"},
      {"scripts", "dir"}, {"scripts/run.sh", "file 0755 #!/bin/sh"},
  };
};

TEST_F(FolderCopyTest, CopiesFoldersAndRegularFilesWithTheirModesOnly) {
  const auto result = copy_dir_recursive(source, destination);
  ASSERT_TRUE(result.has_value()) << result.error().text;
  EXPECT_EQ(snapshot_tree(destination), copied);
}

TEST_F(FolderCopyTest, OverwritesSameNamedFilesAndKeepsOthers) {
  // The old file differs in mode as well as content. The result must be 0644 with "skill", so
  // overwriting also replaces the 0600.
  write_file(destination / "SKILL.md", "old", 0600);
  write_file(destination / "extra.md", "kept");
  const auto result = copy_dir_recursive(source, destination);
  ASSERT_TRUE(result.has_value()) << result.error().text;
  TreeSnapshot want = copied;
  want["extra.md"] = "file 0644 kept";
  EXPECT_EQ(snapshot_tree(destination), want);
}

TEST_F(FolderCopyTest, FailuresCarryTheirTexts) {
  // A regular file stands where a parent folder is needed, so creating the destination fails
  // before anything can be copied.
  write_file(dir / "blocker", "file");
  const auto blocked = copy_dir_recursive(source, dir / "blocker" / "copy");
  ASSERT_FALSE(blocked.has_value());
  const std::string create_prefix = "无法创建目录 " + (dir / "blocker" / "copy").string() + ": ";
  EXPECT_TRUE(blocked.error().text.starts_with(create_prefix)) << blocked.error().text;

  // Each operation is made to fail in turn. Listing and examining pass the system's text on bare,
  // while copying adds a prefix and the file.
  struct Case {
    const char* op;
    std::string want_prefix;  // empty: the bare OS text
  } cases[] = {
      {"list_dir", ""},
      {"lstat", ""},
      {"copy_file", "无法复制 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    TempDir out;
    FaultyFileOps ops;
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (call.op == c.op) return EACCES;
      return std::nullopt;
    });
    const auto result = copy_dir_recursive(source, out / "copy", ops);
    ASSERT_FALSE(result.has_value());
    // The text is taken from the system instead of being spelled out, because its wording depends
    // on the platform.
    const std::string cause = std::system_category().message(EACCES);
    if (c.want_prefix.empty()) {
      EXPECT_EQ(result.error().text, cause);
    } else {
      // Which file comes first depends on the listing, so its path is read from the log. This
      // relies on the copy stopping at once: any call logged after the failure would make the last
      // entry the wrong one.
      const stdfs::path failed_file = ops.log().back().path;
      EXPECT_EQ(result.error().text, c.want_prefix + failed_file.string() + ": " + cause);
    }
  }
}

TEST_F(FolderCopyTest, CopiesAThousandLevelChainOnASmallStack) {
  const stdfs::path deep = dir / "deep";
  // 1,000 levels on a stack of 256 KiB leave about 262 bytes a level, too little for a copy that
  // calls itself once per folder. The walk must keep its pending folders off the stack.
  testing::DeepChain chain(deep, 1'000);
  chain.write_at_bottom("leaf.md", "leaf");
  const stdfs::path copy = dir / "copy";
  Result<void> copied;
  testing::run_on_small_stack([&] { copied = copy_dir_recursive(deep, copy); }, 256 * 1024);
  ASSERT_TRUE(copied.has_value()) << copied.error().text;
  EXPECT_EQ(snapshot_tree(copy), snapshot_tree(deep));
  // The copy is removed here and the result checked, so a failed removal fails the test.
  EXPECT_FALSE(remove_tree(copy));  // deeper than the fixture's own clean-up goes
}

// A skill folder keeps its SKILL.md when that is a link to a file of its own; a link to anything
// else fails the copy, so no copy ever lacks SKILL.md. Other links stay skipped.
TEST(SkillFolderCopyTest, ALinkedSkillFileIsCopiedAsTheFileItLeadsToInsideTheSkill) {
  // Each case makes SKILL.md a link to another target. An empty link_target stands for the
  // absolute path of docs/real.md, which is known only once the temporary folder exists.
  struct Case {
    const char* name;
    stdfs::path link_target;  // of SKILL.md
    bool copies;
  } cases[] = {
      {"file inside", "docs/real.md", true},
      {"file inside, absolute", "", true},  // filled in below
      {"file outside", "../outside.md", false},
      {"folder inside", "docs", false},
      {"dangling", "gone.md", false},
  };
  // Taken by non-const reference because the absolute case fills in its target during the loop.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const stdfs::path source = dir / "skill";
    // Mode 0640 differs from the 0644 of the other files, so the copied SKILL.md shows whether it
    // took its mode from the file the link leads to.
    write_file(source / "docs" / "real.md", "---\nname: real\n---\n", 0640);
    write_file(source / "other-link-target.md", "x");
    // An ordinary link inside the same skill, to show that the exception is for SKILL.md alone:
    // alias.md is missing from the copy, while its target is copied as a file.
    make_link("other-link-target.md", source / "alias.md");
    write_file(dir / "outside.md", "---\nname: outside\n---\n");
    if (c.link_target.empty()) c.link_target = source / "docs" / "real.md";
    make_link(c.link_target, source / "SKILL.md");

    // Both ways of copying must agree on result and error text.
    for (const bool staged : {false, true}) {
      SCOPED_TRACE(staged ? "staged" : "direct");
      const stdfs::path copy = dir / (staged ? "staged-copy" : "copy");
      const auto result =
          staged ? copy_skill_dir_staged(source, copy) : copy_skill_dir(source, copy);
      if (!c.copies) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().text, "SKILL.md 是链接，但未指向技能目录内的普通文件，无法复制: " +
                                           (source / "SKILL.md").string());
        // Only the staged copy is held to leaving no destination after a failure; for the direct
        // one the test makes no such demand.
        if (staged) EXPECT_FALSE(stdfs::exists(copy));
        continue;
      }
      ASSERT_TRUE(result.has_value()) << result.error().text;
      // SKILL.md arrives as a regular file with the content and mode of docs/real.md, which is
      // copied under its own name as well.
      EXPECT_EQ(snapshot_tree(copy),
                (TreeSnapshot{{"", "dir"},
                              {"SKILL.md", "file 0640 ---\nname: real\n---\n"},
                              {"docs", "dir"},
                              {"docs/real.md", "file 0640 ---\nname: real\n---\n"},
                              {"other-link-target.md", "file 0644 x"}}));
    }
    // Checked after both runs, so it covers staged copies that failed as well as those that
    // succeeded.
    EXPECT_TRUE(testing::names_with_prefix(dir.path(), ".velmor-copy-").empty());
  }
}

TEST(SkillFolderCopyTest, APlainSkillFolderIsCopiedAsAnyFolder) {
  TempDir dir;
  write_file(dir / "skill" / "SKILL.md", "skill", 0600);
  write_file(dir / "skill" / "sub" / "a.md", "a");
  ASSERT_TRUE(copy_skill_dir(dir / "skill", dir / "copy"));
  // With no links or special files to skip, the copy must equal the source entry for entry.
  EXPECT_EQ(snapshot_tree(dir / "copy"), snapshot_tree(dir / "skill"));
}

}  // namespace
}  // namespace velmor::fs
