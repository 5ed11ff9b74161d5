// Creating a file whole, never over an existing entry.
#include "base/create_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/file_text.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using testing::bytes_of;
using testing::read_text;

// The iterator leaves out "." and ".." and does not follow links, so a dangling link is listed
// too. A set makes the comparison independent of the order on disk and shows any leftover
// temporary entry by name.
std::set<std::string> names_in(const stdfs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(CreateFileTest, MakesTheFileWithItsContentAndMode) {
  testing::TempHome home;
  const stdfs::path folder = home.root() / "data";
  stdfs::create_directories(folder);
  const std::string text(70'000, 'x');  // more than one write's worth on some systems
  const auto created = create_file_whole(folder / "entry", bytes_of(text), 0600);
  ASSERT_TRUE(created.has_value()) << created.error();
  // The value tells whether the file was created; failures travel separately as the error.
  EXPECT_TRUE(*created);
  EXPECT_EQ(read_text(folder / "entry"), text);
  struct stat st {};
  // lstat does not follow a link, so the regular-file check below is about the entry itself.
  ASSERT_EQ(::lstat((folder / "entry").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The mask keeps only the permission bits. 0600 grants nothing to group or others, so a usual
  // umask such as 022 cannot change the expected value.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"entry"});
}

// Whatever stands at the name stays as it was, and no other entry appears.
TEST(CreateFileTest, NeverReplacesWhatIsThere) {
  testing::TempHome home;
  const stdfs::path folder = home.root() / "data";
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*make)(const stdfs::path& target);
  };
  const Case cases[] = {
      {"a file", [](const stdfs::path& t) { std::ofstream(t) << "old"; }},
      {"an empty file", [](const stdfs::path& t) { std::ofstream{t}; }},
      {"a folder", [](const stdfs::path& t) { stdfs::create_directories(t / "inside"); }},
      {"a dangling link", [](const stdfs::path& t) { stdfs::create_symlink("nowhere", t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from an empty folder. remove_all deletes a link itself and not its target,
    // so the dangling link of an earlier row goes as well.
    stdfs::remove_all(folder);
    stdfs::create_directories(folder);
    const stdfs::path target = folder / "entry";
    c.make(target);
    // Only a regular file has text to remember. A folder and a dangling link give "" here and are
    // checked by other means below.
    const std::string before = stdfs::is_regular_file(target) ? read_text(target) : "";
    const auto created = create_file_whole(target, bytes_of("new"), 0644);
    // A name already taken is not an error: the call succeeds and returns false.
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_FALSE(*created);
    // The link has to be asked about first. is_regular_file follows links, so a dangling one would
    // end up in the folder branch.
    if (stdfs::is_symlink(target)) {
      EXPECT_EQ(stdfs::read_symlink(target), "nowhere");
    } else if (stdfs::is_regular_file(target)) {
      EXPECT_EQ(read_text(target), before);
    } else {
      EXPECT_TRUE(stdfs::is_directory(target / "inside"));
    }
    // This also catches writing through the dangling link: its target is relative, so a file
    // "nowhere" would appear in this same folder.
    EXPECT_EQ(names_in(folder), std::set<std::string>{"entry"});
  }
}

// The parent folder is a precondition. It is not created on the way, and the error is the plain
// errno value.
TEST(CreateFileTest, AMissingFolderIsAnError) {
  testing::TempHome home;
  const auto created = create_file_whole(home.root() / "missing" / "entry", bytes_of("new"), 0644);
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), ENOENT);
  EXPECT_FALSE(stdfs::exists(home.root() / "missing"));
}

}  // namespace
}  // namespace velmor
