// Replacing a file in one step.
#include "base/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/file_text.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using testing::bytes_of;
using testing::read_text;

TEST(ReplaceFileTest, ReplacesContentWithTheGivenModeAndLeavesNoSibling) {
  testing::TempHome home;
  const stdfs::path target = home.root() / "entry";
  // The old text is longer on purpose: overwriting in place without truncating would leave its
  // tail behind "new".
  std::ofstream(target) << "old content that is longer";
  const std::string text = "new";
  ASSERT_TRUE(replace_file(target, bytes_of(text), 0600).has_value());
  EXPECT_EQ(read_text(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The old file was made with the default mode, so 0600 shows that the given mode is used and not
  // carried over.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Counting entries catches a leftover sibling whatever its name. The number has to follow if
  // TempHome makes more or fewer folders.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(home.root()), stdfs::directory_iterator()),
            std::ptrdiff_t(6));  // the five TempHome folders and the target
}

TEST(ReplaceFileTest, AFailureLeavesTheTargetAsItWas) {
  testing::TempHome home;
  const stdfs::path target = home.root() / "entry";
  stdfs::create_directories(target / "inside");  // a folder cannot be replaced by a file
  const std::string text = "new";
  const auto replaced = replace_file(target, bytes_of(text), 0644);
  ASSERT_FALSE(replaced.has_value());
  // EISDIR is what rename gives when a file is to take the place of a folder.
  EXPECT_EQ(replaced.error(), EISDIR);
  EXPECT_TRUE(stdfs::is_directory(target / "inside"));
  for (const auto& entry : stdfs::directory_iterator(home.root())) {
    // This depends on the name pattern of the temporary file. If the pattern changes, the search
    // finds nothing and passes without checking anything.
    EXPECT_EQ(entry.path().filename().string().find(".entry.tmp-"), std::string::npos);
  }
  // A missing parent folder is a failure too.
  EXPECT_FALSE(replace_file(home.root() / "missing" / "entry", bytes_of(text), 0644));
}

}  // namespace
}  // namespace velmor
