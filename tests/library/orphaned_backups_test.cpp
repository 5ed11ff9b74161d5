// Recognising backup names of interrupted removals and uninstalls.
#include "library/orphaned_backups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "db/rows_fixture.h"

namespace velmor {
namespace {

// Covers the recovery of leftover backup folders, first their names and then the folders on disk.
// A name is split into a prefix given by the rule, 36 bytes of id, one separator and the folder
// name, which must not be empty. The fixture tests afterwards run the whole recovery against a
// temporary home, where a failed lookup or a symbolic link must leave the backups as they are.
TEST(BackupNameTest, TakesOnlyLongEnoughNamesWithTheRightPrefix) {
  const std::string id = "0123456789abcdef0123456789abcdef0123";  // 36 characters
  struct Case {
    std::string name;
    const BackupNameRule* rule;
    std::optional<std::string> want;
  } cases[] = {
      {".velmor-library-remove-" + id + "-demo", &kLibraryRemovalBackup, "demo"},
      {".velmor-library-remove-" + id + "-x", &kLibraryRemovalBackup, "x"},
      {".velmor-library-remove-" + id + "-", &kLibraryRemovalBackup, std::nullopt},
      {".velmor-uninstall-" + id + "-demo", &kUninstallBackup, "demo"},
      {".velmor-uninstall-" + id + "-a", &kUninstallBackup, "a"},
      {".velmor-uninstall-" + id + "-", &kUninstallBackup, std::nullopt},
      {".velmor-uninstall-" + id, &kUninstallBackup, std::nullopt},  // uuid only: not taken
      {".velmor-uninstall-" + id + "-demo", &kLibraryRemovalBackup, std::nullopt},
      {".velmor-library-remove-" + id + "-demo", &kUninstallBackup, std::nullopt},
      {"demo", &kUninstallBackup, std::nullopt},
      // The id and separator are skipped as they are, without being examined.
      {".velmor-uninstall-" + std::string(36, '!') + "?demo", &kUninstallBackup, "demo"},
      {".velmor-uninstall-" + std::string(34, 'a') + "中-demo", &kUninstallBackup, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the last row 34 letters and one three-byte character make 37 bytes, so a cut after 36
    // bytes would fall inside that character, and no name is expected. The row before it has 36
    // plain bytes and any separator will do, which gives "demo".
    EXPECT_EQ(backup_folder_name(c.name, *c.rule), c.want);
  }
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

class OrphanedBackupsTest : public db::testing::RowsTest {};

TEST_F(OrphanedBackupsTest, AFailedLookupEndsTheRecoveryBeforeTouchingAnythingElse) {
  namespace stdfs = std::filesystem;
  const stdfs::path root = home_.root() / "lib" / "skills";
  // Backups lie beside the library root, in its parent folder, not inside it.
  const stdfs::path backup = root.parent_path() / ".velmor-backups" /
                             ".velmor-library-remove-0123456789abcdef0123456789abcdef0123-demo";
  stdfs::create_directories(backup);
  // With the table renamed, the lookup of the skill fails as a query. That differs from finding no
  // row: a missing row would allow the backup to be deleted, an error must not.
  ASSERT_TRUE(db().execute_batch("ALTER TABLE library_skills RENAME TO library_skills_moved"));
  bool collected = false;
  // The callback supplies the agents for the uninstall phase, so the flag reveals whether that
  // phase was reached.
  auto result = clean_orphaned_library_backups(db(), root, [&] {
    collected = true;
    return std::vector<records::AgentInstance>();
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "no such table: library_skills");
  EXPECT_FALSE(collected);  // the uninstall phase does not run
  EXPECT_TRUE(stdfs::is_directory(backup));
}

TEST_F(OrphanedBackupsTest, ABackupsFolderThatIsALinkIsNeverListedThrough) {
  namespace stdfs = std::filesystem;
  const stdfs::path root = home_.root() / "lib" / "skills";
  const stdfs::path elsewhere = home_.root() / "elsewhere";
  // A name recovery would delete if it met it in the real backups folder: no skill row "gone".
  const std::string orphan = ".velmor-library-remove-0123456789abcdef0123456789abcdef0123-gone";
  stdfs::create_directories(elsewhere / orphan);
  stdfs::create_directories(root);
  stdfs::create_symlink(elsewhere, root.parent_path() / ".velmor-backups");
  auto linked_folder = clean_orphaned_library_backups(
      db(), root, [] { return std::vector<records::AgentInstance>(); });
  // A linked backups folder is passed over without an error, and the orphan behind it survives.
  ASSERT_TRUE(linked_folder.has_value()) << linked_folder.error().text;
  EXPECT_TRUE(stdfs::is_directory(elsewhere / orphan));

  // A link inside the real folder stays as well, and so does what it leads to.
  stdfs::remove(root.parent_path() / ".velmor-backups");
  // Now the backups folder is real and the link sits one level deeper, under a name that recovery
  // would otherwise act on.
  stdfs::create_directories(root.parent_path() / ".velmor-backups");
  stdfs::create_symlink(elsewhere / orphan, root.parent_path() / ".velmor-backups" / orphan);
  auto linked_entry = clean_orphaned_library_backups(
      db(), root, [] { return std::vector<records::AgentInstance>(); });
  ASSERT_TRUE(linked_entry.has_value()) << linked_entry.error().text;
  // The first check looks at the link itself, the second at its target; removing either one would
  // be noticed.
  EXPECT_TRUE(stdfs::is_symlink(root.parent_path() / ".velmor-backups" / orphan));
  EXPECT_TRUE(stdfs::is_directory(elsewhere / orphan));
}

}  // namespace
}  // namespace velmor
