// Emptying the staging folder: every leftover goes, links (in it or as it) stay and are never
// followed, the folder itself stays, and the first failure ends the pass with its text.
#include "library/staging_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "support/deep_folder.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TempDir;
using testing::write_file;

// The tests hand over only root, and the cleanup must work out the staging path as its sibling, so
// the two names here have to match what the library derives. The fixture composes paths without
// creating either folder. dir is declared first because the other two initialisers use it.
struct CleanupFixture {
  TempDir dir;
  stdfs::path root = dir / "agents" / "skills";
  stdfs::path staging = dir / "agents" / ".velmor-staging";
};

TEST(StagingCleanupTest, NoStagingFolderRemovesNothing) {
  CleanupFixture f;
  // Nothing has been created yet, so a missing staging folder must count as success with 0
  // removed, and the pass must not create the folder either.
  const auto none = clean_staging_leftovers(f.root);
  ASSERT_TRUE(none.has_value()) << none.error().text;
  EXPECT_EQ(*none, 0u);
  EXPECT_FALSE(stdfs::exists(f.staging));

  // A plain file at the staging path is the second harmless case: 0 removed, no error, and the
  // file survives.
  write_file(f.staging, "a file, not a folder");
  const auto not_folder = clean_staging_leftovers(f.root);
  ASSERT_TRUE(not_folder.has_value()) << not_folder.error().text;
  EXPECT_EQ(*not_folder, 0u);
  EXPECT_TRUE(stdfs::exists(f.staging));
}

TEST(StagingCleanupTest, RemovesEveryLeftoverAndKeepsTheFolder) {
  CleanupFixture f;
  write_file(f.staging / "0b8e9c2e-2f7a-4c1e-9d3a-5b6c7d8e9f01" / "SKILL.md", "half written");
  write_file(f.staging / ".velmor-copy-0b8e9c2e-2f7a-4c1e-9d3a-5b6c7d8e9f02" / "a" / "b.md", "x");
  write_file(f.staging / "stray.tmp", "x");
  const auto removed = clean_staging_leftovers(f.root);
  ASSERT_TRUE(removed.has_value()) << removed.error().text;
  // Only direct children count. Two folders and one file give 3, however many files lie below
  // them, such as a/b.md.
  EXPECT_EQ(*removed, 3u);
  EXPECT_TRUE(stdfs::is_directory(f.staging));
  EXPECT_TRUE(names_with_prefix(f.staging, "").empty());
}

TEST(StagingCleanupTest, RemovesALeftoverDeeperThanAnyPathOnASmallStack) {
  CleanupFixture f;
  testing::DeepChain chain(f.staging / "deep-leftover", 3'000);
  chain.write_at_bottom("half.md", "half written");
  // Result needs a value before the lambda can assign to it. If the callback never ran, the
  // assertion below would fail with this text.
  Result<size_t> removed = fail(std::string("not run"));
  // On a small stack, a removal that recursed once per folder level could run out of room. The
  // whole chain still counts as one leftover, because it hangs from one direct child.
  testing::run_on_small_stack([&] { removed = clean_staging_leftovers(f.root); });
  ASSERT_TRUE(removed.has_value()) << removed.error().text;
  EXPECT_EQ(*removed, 1u);
  EXPECT_TRUE(names_with_prefix(f.staging, "").empty());
}

TEST(StagingCleanupTest, LinksAreLeftAloneAndNeverFollowed) {
  CleanupFixture f;
  write_file(f.root / "library-skill" / "SKILL.md", "library");
  write_file(f.dir / "notes.md", "notes");
  make_link(f.root / "library-skill", f.staging / "dir-link");
  make_link(f.dir / "notes.md", f.staging / "file-link");
  make_link("gone", f.staging / "dangling");
  // This link sits inside a real folder, so it goes when "left" is removed, while its target, the
  // whole library root, must stay intact. The three links above are direct children and stay.
  make_link(f.root, f.staging / "left" / "root-link");
  const auto library = snapshot_tree(f.root);
  const auto removed = clean_staging_leftovers(f.root);
  ASSERT_TRUE(removed.has_value()) << removed.error().text;
  EXPECT_EQ(*removed, 1u);  // the real folder "left", its link unlinked inside it
  EXPECT_EQ(snapshot_tree(f.root), library);
  EXPECT_EQ(snapshot_tree(f.dir / "notes.md").at(""), "file 0644 notes");
  std::vector<std::string> left = names_with_prefix(f.staging, "");
  // Directory listings come in no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dangling", "dir-link", "file-link"}));
}

TEST(StagingCleanupTest, AStagingFolderThatIsALinkIsNeitherListedNorEmptied) {
  CleanupFixture f;
  // The link's target holds an entry that looks just like a leftover. Following the link would
  // give a count of 1 and a changed tree instead of 0 and an equal snapshot.
  write_file(f.dir / "elsewhere" / "0b8e9c2e-2f7a-4c1e-9d3a-5b6c7d8e9f01" / "SKILL.md", "not ours");
  const auto elsewhere = snapshot_tree(f.dir / "elsewhere");
  make_link(f.dir / "elsewhere", f.staging);
  const auto removed = clean_staging_leftovers(f.root);
  ASSERT_TRUE(removed.has_value()) << removed.error().text;
  EXPECT_EQ(*removed, 0u);
  EXPECT_EQ(snapshot_tree(f.dir / "elsewhere"), elsewhere);
}

TEST(StagingCleanupTest, FirstFailureEndsThePass) {
  const auto cause = std::system_category().message(EACCES);
  struct Case {
    const char* name;
    // The counter is passed by reference so that a rule can fail on the n-th matching call. The
    // loop owns it and starts it at 0 for each case.
    std::function<std::optional<int>(const testing::FileCall&, size_t& seen)> rule;
    bool reads;  // the listing failure is a failed read, not a failed open
    // The expected text is a function because it depends on the case's own temporary folder and on
    // the call log, which exist only once the case has run.
    std::function<std::string(const CleanupFixture&, const FaultyFileOps&)> want;
    size_t left;  // entries still in the folder afterwards
  } cases[] = {
      {"opening the folder",
       [](const testing::FileCall& c, size_t&) -> std::optional<int> {
         if (c.op == "list_dir") return EACCES;
         return std::nullopt;
       },
       false,
       [&](const CleanupFixture& f, const FaultyFileOps&) {
         return "无法扫描暂存目录 " + f.staging.string() + ": " + cause;
       },
       3},
      {"reading the listing",
       [](const testing::FileCall& c, size_t&) -> std::optional<int> {
         // The rule is the same as in the case above. The reads flag turns the failure into one
         // that comes while listing, and its text is then the bare cause with no prefix or path.
         if (c.op == "list_dir") return EACCES;
         return std::nullopt;
       },
       true, [&](const CleanupFixture&, const FaultyFileOps&) { return cause; }, 3},
      {"reading the second entry",
       [](const testing::FileCall& c, size_t& seen) -> std::optional<int> {
         // The first look is at the staging folder itself.
         if (c.op == "lstat" && ++seen == 3) return EACCES;
         return std::nullopt;
       },
       false,
       [&](const CleanupFixture&, const FaultyFileOps& ops) {
         // Counting lstat calls, 1 is the staging folder, 2 the first entry, which is then
         // removed, and 3 the second entry, which fails. So 2 of 3 entries remain. Which entry
         // that is depends on listing order, so its path is taken from the last logged call.
         return "无法读取暂存目录 " + ops.log().back().path.string() + ": " + cause;
       },
       2},
      {"removing the first entry",
       [](const testing::FileCall& c, size_t&) -> std::optional<int> {
         if (c.op == "remove_tree") return EACCES;
         return std::nullopt;
       },
       false,
       [&](const CleanupFixture&, const FaultyFileOps& ops) {
         // The failed removal must be the last logged call. Had the pass gone on to another entry,
         // the log would end with a different path or the count left would differ.
         return "无法清理暂存目录 " + ops.log().back().path.string() + ": " + cause;
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CleanupFixture f;
    write_file(f.staging / "one", "1");
    write_file(f.staging / "two", "2");
    write_file(f.staging / "three" / "x.md", "3");
    FaultyFileOps ops;
    size_t seen = 0;
    ops.fail_when([&](const testing::FileCall& call) { return c.rule(call, seen); });
    if (c.reads) ops.fail_listing_reads();
    const auto removed = clean_staging_leftovers(f.root, ops);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error().text, c.want(f, ops));
    EXPECT_EQ(names_with_prefix(f.staging, "").size(), c.left);
  }
}

}  // namespace
}  // namespace velmor::library
