// Recursive removal on the real disk: whole trees go, links inside and at the top are unlinked
// and what they point to is left alone, and failures come back as OS errors.
#include "base/remove_tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/deep_folder.h"
#include "support/frozen_dir.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;

void write_file(const stdfs::path& path, const std::string& content) {
  // The temporary stream is closed at the end of the statement, so the content is written before
  // the caller goes on.
  std::ofstream(path, std::ios::binary) << content;
}

// Looks at the entry itself without following it, so a dangling link counts as present. With plain
// exists, a link left behind could pass for removed.
bool present(const stdfs::path& path) {
  std::error_code error;
  return stdfs::exists(stdfs::symlink_status(path, error));
}

class RemoveTreeTest : public ::testing::Test {
 protected:
  // This folder lies beside the trees being removed and is what their links point to. If its files
  // survive, no link was followed.
  void SetUp() override {
    outside_ = home_.root() / "outside";
    stdfs::create_directories(outside_ / "inner");
    write_file(outside_ / "keep.txt", "keep");
    write_file(outside_ / "inner" / "deep.txt", "deep");
  }

  testing::TempHome home_;
  stdfs::path outside_;
};

// The links cover a folder at the first level, a folder and a file one level down, and a target
// that does not exist. Each has to be unlinked like a file, since entering one would empty
// outside_.
TEST_F(RemoveTreeTest, RemovesTreeButNeverWhatItsLinksPointTo) {
  const stdfs::path tree = home_.root() / "tree";
  stdfs::create_directories(tree / "a" / "b");
  write_file(tree / "top.txt", "top");
  write_file(tree / "a" / "b" / "leaf.txt", "leaf");
  stdfs::create_directory_symlink(outside_, tree / "dir-link");
  stdfs::create_directory_symlink(outside_ / "inner", tree / "a" / "inner-link");
  stdfs::create_symlink(outside_ / "keep.txt", tree / "a" / "file-link");
  stdfs::create_symlink(home_.root() / "nowhere", tree / "dangling");

  // The result is a std::error_code, which is true when there is an error, so false means success.
  EXPECT_FALSE(remove_tree(tree));

  EXPECT_FALSE(present(tree));
  EXPECT_TRUE(stdfs::is_regular_file(outside_ / "keep.txt"));
  EXPECT_TRUE(stdfs::is_regular_file(outside_ / "inner" / "deep.txt"));
}

// With a trailing slash the system resolves a link to the folder behind it, so "top-link/" could
// reach the content of outside_. All three spellings must act on the link alone.
TEST_F(RemoveTreeTest, LinkAtTheTopIsUnlinkedOnly) {
  struct Case {
    std::string name;
    std::string spelled;  // how the caller names the link
  } cases[] = {
      {"plain", "top-link"}, {"trailing slash", "top-link/"}, {"two slashes", "top-link//"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const stdfs::path link = home_.root() / "top-link";
    // The link is made anew in each round. Creating it throws if the round before left it in
    // place.
    stdfs::create_directory_symlink(outside_, link);

    EXPECT_FALSE(remove_tree(home_.root().string() + "/" + c.spelled));

    EXPECT_FALSE(present(link));
    EXPECT_TRUE(stdfs::is_regular_file(outside_ / "keep.txt"));
    EXPECT_TRUE(stdfs::is_regular_file(outside_ / "inner" / "deep.txt"));
  }
}

TEST_F(RemoveTreeTest, RemovesSingleFile) {
  const stdfs::path file = home_.root() / "single.txt";
  write_file(file, "x");
  EXPECT_FALSE(remove_tree(file));
  EXPECT_FALSE(present(file));
}

// A missing path is reported and not taken as already removed, so a caller that does not mind has
// to accept this code itself.
TEST_F(RemoveTreeTest, MissingPathIsNotFound) {
  const std::error_code error = remove_tree(home_.root() / "missing");
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(RemoveTreeTest, StopsAtFirstEntryThatCannotGo) {
  const stdfs::path tree = home_.root() / "tree";
  stdfs::create_directories(tree / "locked");
  write_file(tree / "locked" / "stuck.txt", "stuck");
  testing::FrozenDir frozen(tree / "locked");
  // Where the folder could not be frozen, the removal would succeed and the error expected below
  // would have no cause.
  if (!frozen.frozen()) GTEST_SKIP() << "cannot make a folder unremovable here";

  const std::error_code error = remove_tree(tree);

  // The test asks for some error but does not fix which one.
  EXPECT_TRUE(error);
  EXPECT_TRUE(stdfs::is_regular_file(tree / "locked" / "stuck.txt"));
}

// With 11,000 levels even one-letter names need 22,000 bytes of path, far more than the 4096 Linux
// accepts in one call, so removal cannot spell out full paths. The small stack rules out recursion
// that spends a frame on each level.
TEST_F(RemoveTreeTest, RemovesATreeDeeperThanAnyPathOnASmallStack) {
  testing::DeepChain chain(home_.root() / "deep", 11'000);
  chain.write_at_bottom("leaf.txt", "leaf");
  std::error_code error;
  // The result is stored outside the lambda, so the checks and their messages run on the normal
  // stack.
  testing::run_on_small_stack([&] { error = remove_tree(chain.first()); });
  EXPECT_FALSE(error) << error.message();
  EXPECT_FALSE(present(chain.first()));
  // Removal ends at the folder it was given; the parent stays.
  EXPECT_TRUE(stdfs::is_directory(home_.root() / "deep"));
}

}  // namespace
}  // namespace velmor
