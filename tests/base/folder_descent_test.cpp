// The descriptor walk's primitives on the real disk: listings from the start, links refused on the
// way down, and the way back up refused once the folder left was moved elsewhere.
#include "base/folder_descent.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;

class FolderDescentTest : public ::testing::Test {
 protected:
  // O_DIRECTORY makes the open fail on anything that is not a folder, and the returned UniqueFd
  // owns the descriptor.
  UniqueFd open_dir(const stdfs::path& path) {
    return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  testing::TempHome home_;
  // Built from home_, which therefore has to be declared before it. This is only a path; each test
  // creates the folders it needs.
  stdfs::path root_ = home_.root() / "tree";
};

TEST_F(FolderDescentTest, ListsEveryEntryEachTimeAndKeepsTheDescriptor) {
  stdfs::create_directories(root_ / "sub");
  std::ofstream(root_ / "file.txt") << "x";
  const UniqueFd fd = open_dir(root_);
  // The read position belongs to the open folder, so a listing that simply read on would find
  // nothing in the second round. list_folder has to start from the beginning each time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto listing = list_folder(fd.get());
    ASSERT_TRUE(listing.has_value());
    // A returned listing carries its own read error, so has_value alone does not show that it is
    // complete.
    EXPECT_EQ(listing->read_error, 0);
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing->entries) names.push_back(entry.name);
    // The order in which a folder is read is unspecified, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file.txt", "sub"}));
  }
  // Listing must leave the caller's descriptor open and usable for the next step down.
  EXPECT_TRUE(open_subfolder(fd.get(), "sub").has_value());
}

// A folder whose listing needs several reads from the kernel, and a descriptor that is no folder.
TEST_F(FolderDescentTest, ListsALongFolderWholeAndRefusesAFile) {
  stdfs::create_directories(root_);
  std::vector<std::string> written;
  // Each name has 61 to 64 characters, which makes at least 91,500 bytes of names, too many for
  // one read with the usual buffer sizes.
  for (int i = 0; i < 1500; ++i) {
    written.push_back(std::string(60, 'n') + std::to_string(i));
    std::ofstream(root_ / written.back()) << "x";
  }
  const UniqueFd fd = open_dir(root_);
  auto listing = list_folder(fd.get());
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->read_error, 0);
  std::vector<std::string> names;
  for (const FolderEntry& entry : listing->entries) {
    names.push_back(entry.name);
    // Some file systems do not report the type and give DT_UNKNOWN, so code using the entries
    // cannot rely on having it.
    EXPECT_TRUE(entry.type == DT_REG || entry.type == DT_UNKNOWN) << entry.name;
  }
  std::sort(names.begin(), names.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(names, written);

  // The names were sorted above, so this is just one of the regular files. It is opened without
  // O_DIRECTORY so that the refusal comes from list_folder and not from open.
  const UniqueFd file(open((root_ / written.front()).c_str(), O_RDONLY | O_CLOEXEC));
  const auto refused = list_folder(file.get());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), ENOTDIR);
}

TEST_F(FolderDescentTest, RefusesLinksAndFilesOnTheWayDown) {
  stdfs::create_directories(root_ / "sub");
  std::ofstream(root_ / "file.txt") << "x";
  stdfs::create_directory_symlink(root_ / "sub", root_ / "link");
  const UniqueFd fd = open_dir(root_);
  // The link leads to an existing folder, so the error comes from not following it. It is the same
  // code as for a plain file, so the two cannot be told apart by it.
  EXPECT_EQ(open_subfolder(fd.get(), "link").error(), ENOTDIR);
  EXPECT_EQ(open_subfolder(fd.get(), "file.txt").error(), ENOTDIR);
  EXPECT_EQ(open_subfolder(fd.get(), "missing").error(), ENOENT);
}

TEST_F(FolderDescentTest, TheWayUpMustLeadToTheFolderLeft) {
  stdfs::create_directories(root_ / "a" / "child");
  stdfs::create_directories(root_ / "b");
  const UniqueFd a = open_dir(root_ / "a");
  // The identity has to be taken while the folder is still open, before going down, as it is what
  // the way back up is compared with.
  const auto a_id = folder_id(a.get());
  ASSERT_TRUE(a_id.has_value());
  auto child = open_subfolder(a.get(), "child");
  ASSERT_TRUE(child.has_value());

  auto up = reopen_parent(child->get(), *a_id);
  ASSERT_TRUE(up.has_value());
  // The descriptor is a new one, so sameness is judged by folder identity and not by number.
  EXPECT_EQ(folder_id(up->get()), a_id);

  // The child's descriptor stays valid across the rename, but its ".." now leads to "b". That
  // folder exists, yet its identity is not a_id, so the way up is refused with ENOENT instead of
  // carrying on in the wrong place.
  stdfs::rename(root_ / "a" / "child", root_ / "b" / "child");
  EXPECT_EQ(reopen_parent(child->get(), *a_id).error(), ENOENT);
}

}  // namespace
}  // namespace velmor
