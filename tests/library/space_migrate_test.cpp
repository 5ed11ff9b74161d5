// Start-up clean-up of managed copies whose folders were deleted outside the program.
#include "library/space_migrate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/rows_fixture.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using db::testing::agent_deployment;
using db::testing::project_deployment;

// The derived fixture adds an empty library root and an agent skills folder under the fixture's
// temporary home, so a test can plant rows and files in whatever mismatch it needs before running
// the clean-up.
class CleanupDeletedManagedCopiesTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand, and
    // it comes first.
    RowsTest::SetUp();
    stdfs::create_directories(root);
    stdfs::create_directories(agent_skills);
  }
  // Both paths are built from home_ while the object is constructed. This works because base class
  // members are initialised before those of the derived class.
  stdfs::path root = home_.root() / "library";
  stdfs::path agent_skills = home_.root() / "agent" / "skills";
};

TEST_F(CleanupDeletedManagedCopiesTest, RemovesLinksRowsAndRecordOfAVanishedSpaceCopy) {
  add_skill_row("gone", ".spaces/w1/gone");
  add_attribution_row("gone", "owner", "cloud-1", "w1");
  const stdfs::path link_target = agent_skills / "gone";
  const stdfs::path copy_target = agent_skills / "gone-copy";
  // The folder under .spaces/w1 is never created, so the skill row counts as vanished and this
  // link dangles from the start.
  stdfs::create_directory_symlink(root / ".spaces/w1/gone", link_target);  // dangling now
  stdfs::create_directories(copy_target);
  auto link = agent_deployment("d1", "gone", link_target.string(), "a:1");
  link.mode = records::DeploymentMode::Symlink;
  ASSERT_TRUE(db::insert_deployment(db(), link));
  auto copy = agent_deployment("d2", "gone", copy_target.string(), "a:2");
  copy.mode = records::DeploymentMode::Copy;
  ASSERT_TRUE(db::insert_deployment(db(), copy));
  // Nothing is created at this project target. Its row must still go with the skill, but it cannot
  // add to the count of removed links.
  ASSERT_TRUE(db::insert_deployment(
      db(), project_deployment("d3", "gone", (home_.root() / "proj/.agents/skills/gone").string(),
                               (home_.root() / "proj").string())));

  auto counts = cleanup_deleted_managed_copies(db(), root);
  ASSERT_TRUE(counts.has_value()) << counts.error().text;
  EXPECT_EQ(counts->entities_removed, 1u);
  // Three deployment rows disappear but only d1 had a link on disk: d2 is a copy and d3 has no
  // target.
  EXPECT_EQ(counts->links_removed, 1u);
  // symlink_status looks at the link itself. A plain exists() follows it, and would report false
  // for a dangling link that was still there.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(link_target)));
  EXPECT_TRUE(stdfs::is_directory(copy_target));  // copies keep their folders
  EXPECT_EQ(column("library_skills", "COUNT(*)", "id", "gone"), "0");
  EXPECT_EQ(column("skill_deployments", "COUNT(*)", "library_skill_id", "gone"), "0");
  EXPECT_EQ(column("library_skill_attributions", "COUNT(*)", "library_skill_id", "gone"), "0");
}

TEST_F(CleanupDeletedManagedCopiesTest, LeavesEverythingElseAlone) {
  struct Case {
    const char* name;
    const char* rel_path;
    bool folder_exists;
    bool folder_is_file;
    uint64_t want_removed;
  } cases[] = {
      {"space copy whose folder exists", ".spaces/w1/present", true, false, 0},
      {"space copy replaced by a file", ".spaces/w1/file", false, true, 1},
      {"flat skill whose folder is missing", "flat-missing", false, false, 0},
      {"name that only begins like the spaces folder", ".spacesx/w1/other", false, false, 0},
  };
  // The cases share one database and root, so rows kept by earlier cases are examined again in
  // later runs. In the file case the count must be 1 although the row of the present folder is
  // still stored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = c.rel_path;
    add_skill_row(id, c.rel_path);
    const stdfs::path folder = root / c.rel_path;
    if (c.folder_exists) stdfs::create_directories(folder);
    if (c.folder_is_file) {
      stdfs::create_directories(folder.parent_path());
      std::ofstream(folder) << "x";
    }
    auto counts = cleanup_deleted_managed_copies(db(), root);
    ASSERT_TRUE(counts.has_value()) << counts.error().text;
    EXPECT_EQ(counts->entities_removed, c.want_removed);
    EXPECT_EQ(column("library_skills", "COUNT(*)", "id", id), c.want_removed ? "0" : "1");
  }
}

TEST_F(CleanupDeletedManagedCopiesTest, AnUnsafeRelPathEndsTheRunWithItsText) {
  // The path begins with the spaces folder but steps out of it through "..". The run must report
  // this as an error, not count the row as a vanished copy.
  add_skill_row("bad", ".spaces/../escape");
  auto counts = cleanup_deleted_managed_copies(db(), root);
  ASSERT_FALSE(counts.has_value());
  EXPECT_EQ(counts.error().text, "非法 rel_path: .spaces/../escape");
}

}  // namespace
}  // namespace velmor::library
