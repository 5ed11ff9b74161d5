// Writing exported files: create, replace, links, permissions, and failures that must leave the
// old file whole.
#include "desktop/exported_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "support/faulty_file_ops.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor::desktop {
namespace {

namespace stdfs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::FaultyFileOps;
using testing::names_with_prefix;
using testing::snapshot_tree;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps every byte as stored.
std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask keeps only the nine permission bits, leaving out the file type. stat follows links, so
// a link would report the mode of the file it leads to.
mode_t mode_of(const stdfs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(ExportedFileTest, CreatesAndReplacesWholeFiles) {
  testing::TempHome home;
  const stdfs::path file = home.root() / "invite.png";
  // The zero byte and 0xFF catch a writer that stops at the first NUL or treats the content as
  // text.
  const Bytes png = {0x89, 'P', 'N', 'G', 0, 0xFF};
  ASSERT_TRUE(write_exported_file(file.string(), png).has_value());
  EXPECT_EQ(read_file(file), std::string(png.begin(), png.end()));

  // The old content is much longer than the new: 1000 bytes give way to two. Writing over the
  // start without cutting the rest would leave 998 x's behind "ab".
  std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
  ASSERT_TRUE(write_exported_file(file.string(), Bytes{'a', 'b'}).has_value());
  EXPECT_EQ(read_file(file), "ab");

  // Empty content is a valid export and must empty the file, not be refused or skipped. Existence
  // is checked on its own because read_file would also return "" for a missing file.
  ASSERT_TRUE(write_exported_file(file.string(), Bytes{}).has_value());
  EXPECT_TRUE(stdfs::exists(file));
  EXPECT_EQ(stdfs::file_size(file), 0u);
  EXPECT_TRUE(names_with_prefix(home.root(), ".velmor-").empty());
}

TEST(ExportedFileTest, FailuresCreateNothing) {
  testing::TempHome home;
  // Three targets that cannot be written: one whose parent folder is missing, one that is itself a
  // folder, and an empty path.
  const std::string cases[] = {
      (home.root() / "missing" / "invite.png").string(),
      home.root().string(),
      "",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    const auto written = write_exported_file(path, Bytes{1, 2, 3});
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().text.starts_with("写入文件失败：")) << written.error().text;
    // The text must be longer than its prefix, so that some cause follows it.
    EXPECT_GT(written.error().text.size(), std::string("写入文件失败：").size());
  }
  // A missing parent is an error for the caller to see; the writer must not create it.
  EXPECT_FALSE(stdfs::exists(home.root() / "missing"));
  EXPECT_TRUE(names_with_prefix(home.root(), ".velmor-").empty());
}

TEST(ExportedFileTest, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  testing::TempHome home;
  const stdfs::path real = home.root() / "docs" / "invite.png";
  stdfs::create_directories(real.parent_path());
  std::ofstream(real) << "old";
  // A chain: an absolute link to a relative link to the file.
  stdfs::create_symlink("docs/invite.png", home.root() / "relative.png");
  // The chain is chosen.png, relative.png, docs/invite.png. The middle link has a relative target,
  // which counts from the link's own folder and not from the working directory.
  stdfs::create_symlink(home.root() / "relative.png", home.root() / "chosen.png");
  // The target docs/new.png does not exist yet, so a write through this link has to create it
  // there.
  stdfs::create_symlink("docs/new.png", home.root() / "dangling.png");

  ASSERT_TRUE(write_exported_file((home.root() / "chosen.png").string(), Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(read_file(real), "new");
  // is_symlink looks at the entry itself. Renaming a new file over chosen.png would pass a content
  // check made through that name but turn the link into a regular file.
  EXPECT_TRUE(stdfs::is_symlink(home.root() / "chosen.png"));
  EXPECT_TRUE(stdfs::is_symlink(home.root() / "relative.png"));

  ASSERT_TRUE(write_exported_file((home.root() / "dangling.png").string(), Bytes{'x'}));
  EXPECT_EQ(read_file(home.root() / "docs" / "new.png"), "x");
  EXPECT_TRUE(stdfs::is_symlink(home.root() / "dangling.png"));
  EXPECT_TRUE(names_with_prefix(home.root(), ".velmor-").empty());
  // Both folders are checked, since a leftover could lie beside the link or beside the real file.
  EXPECT_TRUE(names_with_prefix(real.parent_path(), ".velmor-").empty());

  // Each link names the other, so following them never reaches a file; the writer has to give up
  // with an error.
  stdfs::create_symlink("loop-b", home.root() / "loop-a");
  stdfs::create_symlink("loop-a", home.root() / "loop-b");
  const auto looped = write_exported_file((home.root() / "loop-a").string(), Bytes{'x'});
  ASSERT_FALSE(looped.has_value());
  EXPECT_TRUE(looped.error().text.starts_with("写入文件失败：")) << looped.error().text;
}

TEST(ExportedFileTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  testing::TempHome home;
  const stdfs::path kept = home.root() / "kept.png";
  std::ofstream(kept) << "old";
  ::chmod(kept.c_str(), 0604);
  // 0604 is not what a new file gets under a usual umask such as 022, which gives 0644, so finding
  // it afterwards shows that the old mode was carried over.
  ASSERT_TRUE(write_exported_file(kept.string(), Bytes{'n'}));
  EXPECT_EQ(mode_of(kept), 0604u);

  // The umask belongs to the whole process, so it is put back right after the call and before the
  // assertion, which could leave the test early. Expected mode: 0666 without the bits of 027 is
  // 0640.
  const mode_t saved = ::umask(027);
  const auto created = write_exported_file((home.root() / "new.png").string(), Bytes{'n'});
  ::umask(saved);
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(mode_of(home.root() / "new.png"), 0640u);
}

// A full disk, as the system reports it: the file-size limit makes the write fail part way.
TEST(ExportedFileTest, AWriteThatRunsOutOfSpaceLeavesTheOldFile) {
  testing::TempHome home;
  const stdfs::path file = home.root() / "invite.png";
  std::ofstream(file) << "the old invitation";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call returns an error instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. 100,000 bytes do
  // not fit in 4096, so the write fails after a part has been stored.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto written = write_exported_file(file.string(), Bytes(100'000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  // Limit and handler are restored before the first check, since a failed assertion returns at
  // once and would leave later tests running under the small limit.
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().text.starts_with("写入文件失败：")) << written.error().text;
  EXPECT_EQ(read_file(file), "the old invitation");
  EXPECT_TRUE(names_with_prefix(home.root(), ".velmor-").empty());
}

TEST(ExportedFileTest, AFaultAtAnyStepKeepsTheOldFileOrPutsTheNewOne) {
  testing::sweep_faults([](FaultyFileOps& ops) {
    // Each run builds its own home, so a fault in one run cannot change the starting tree of the
    // next.
    testing::TempHome home;
    const stdfs::path real = home.root() / "docs" / "invite.png";
    stdfs::create_directories(real.parent_path());
    std::ofstream(real) << "old";
    stdfs::create_symlink(real, home.root() / "chosen.png");
    const auto before = snapshot_tree(home.root());

    const auto written =
        write_exported_file((home.root() / "chosen.png").string(), Bytes{'n', 'e', 'w'}, ops);
    // Success may change only the linked file's content; failure must leave the whole tree as it
    // was, with the link in place and no extra entry.
    auto want = before;
    if (written) {
      std::string& entry = want.at("docs/invite.png");
      // An entry ends with the file's content, and "old" and "new" both have three characters, so
      // swapping the last three leaves the type and mode in front untouched.
      entry.replace(entry.size() - 3, 3, "new");  // same mode, new content
    }
    EXPECT_EQ(snapshot_tree(home.root()), want);
  });
}

}  // namespace
}  // namespace velmor::desktop
