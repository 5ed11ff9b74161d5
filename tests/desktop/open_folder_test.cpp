// Only folders reach the opener; everything else is refused with the path as given.
#include "desktop/open_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "support/temp_home.h"

namespace velmor::desktop {
namespace {

namespace stdfs = std::filesystem;

// Starts no program. It notes each folder before answering, so a call that is told to fail is
// recorded too, and an empty list proves that the opener was never reached.
struct RecordingOpener final : platform::FolderOpener {
  Result<void> open_folder(const stdfs::path& folder) override {
    opened.push_back(folder);
    if (failure) return fail(*failure);
    return {};
  }
  std::vector<stdfs::path> opened;
  // Unset means success; a text makes each call fail with that text.
  std::optional<std::string> failure;
};

TEST(OpenFolderTest, OpensFoldersAndLinksToFolders) {
  testing::TempHome home;
  const stdfs::path folder = home.root() / "skill folder";
  stdfs::create_directories(folder);
  stdfs::create_directory_symlink(folder, home.root() / "link");
  RecordingOpener opener;
  // Three spellings of one folder: its own path, a link to it, and the path with a trailing slash.
  // The blank in the name must survive as well.
  for (const stdfs::path& path :
       {folder, home.root() / "link", stdfs::path(folder.string() + "/")}) {
    SCOPED_TRACE(path.string());
    EXPECT_TRUE(open_in_explorer(opener, path.string()).has_value());
  }
  // This has to stop the test on a wrong count, because the next line indexes the list. Only the
  // plain path is compared; the form in which the other two arrive is left open.
  ASSERT_EQ(opener.opened.size(), 3u);
  EXPECT_EQ(opener.opened[0], folder);
}

TEST(OpenFolderTest, RefusesEverythingElseWithoutStartingAnything) {
  testing::TempHome home;
  const stdfs::path file = home.root() / "SKILL.md";
  std::ofstream(file) << "x";
  stdfs::create_symlink(home.root() / "gone", home.root() / "dangling");
  stdfs::create_symlink(file, home.root() / "file-link");
  ASSERT_EQ(mkfifo((home.root() / "fifo").c_str(), 0600), 0);
  // The last case gives its length, 4 + 1 + 4 = 9, to keep the NUL inside. Cut at the NUL it would
  // read "/tmp", a folder that normally exists, and would be opened. The file with a trailing
  // slash must not pass for a folder.
  const std::string cases[] = {
      (home.root() / "missing").string(),
      file.string(),
      (home.root() / "dangling").string(),
      (home.root() / "file-link").string(),
      (home.root() / "fifo").string(),
      file.string() + "/",
      "",
      std::string("/tmp\0/etc", 9),
  };
  RecordingOpener opener;
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    const auto opened = open_in_explorer(opener, path);
    ASSERT_FALSE(opened.has_value());
    // The path is repeated exactly as given, including a trailing slash or an embedded NUL.
    EXPECT_EQ(opened.error().text, "目录不存在：" + path);
  }
  // One opener serves all the cases, so a single check at the end covers each refusal.
  EXPECT_TRUE(opener.opened.empty());
}

TEST(OpenFolderTest, ALauncherFailureNamesItsCause) {
  testing::TempHome home;
  RecordingOpener opener;
  // The folder exists, so the refusal for missing folders cannot apply and the error has to come
  // from the opener, whose text follows the prefix unchanged.
  opener.failure = "no handler for inode/directory";
  const auto opened = open_in_explorer(opener, home.root().string());
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().text, "无法打开目录：no handler for inode/directory");
}

}  // namespace
}  // namespace velmor::desktop
