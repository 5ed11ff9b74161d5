// Operating-system metadata files, recognised by the last component in any ASCII case.
#include "skill/os_metadata.h"

#include <gtest/gtest.h>

namespace velmor::skill {
namespace {

// Feeds one table of paths to both overloads of is_os_metadata_file, text and filesystem path, and
// expects the same answer from each.
TEST(OsMetadataTest, RecognisesTheNamesAtAnyDepth) {
  struct Case {
    const char* path;
    bool metadata;
  } cases[] = {
      {"Thumbs.db", true},
      {"DESKTOP.INI", true},
      {"desktop.ini", true},
      {".DS_Store", true},
      {"a/b/.ds_store", true},
      {"._notes.md", true},
      {"x/._", true},
      {"/root/dir/Thumbs.DB", true},
      {"a/Thumbs.db/", true},
      {".hidden.md", false},
      {".git", false},
      {".env", false},
      {"thumbs.db.bak", false},
      {"_.x", false},
      {"x/._notes.md/..", false},
      {"/", false},
      {"", false},
      {"ＴＨＵＭＢＳ.db", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_os_metadata_file(std::string_view(c.path)), c.metadata);
    // For a/Thumbs.db/ the standard filename() is empty, so this overload must look past the
    // trailing slash to agree with the text one.
    EXPECT_EQ(is_os_metadata_file(std::filesystem::path(c.path)), c.metadata);
  }
}

}  // namespace
}  // namespace velmor::skill
