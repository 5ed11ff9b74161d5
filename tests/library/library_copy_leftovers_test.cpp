// Half-made copies into the library go after start-up: those directly in the root and in the
// space folders, never one paired with a deployment copy's backup, never through a linked space
// folder, and never a skill.
#include "library/library_copy_leftovers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::write_file;

// The names moves and rewrites give their hidden entries: one UUID per operation.
std::string copy_name(char n) {
  return std::string(".velmor-copy-0f0e0d0c-0b0a-4908-8706-05040302010") + n;
}
std::string backup_name(char n) {
  return std::string(".velmor-copy-backup-0f0e0d0c-0b0a-4908-8706-05040302010") + n;
}

TEST(LibraryCopyLeftoversTest, HalfMadeCopiesInTheRootAndSpacesGoAfterStartUp) {
  const testing::TempDir dir;
  const stdfs::path root = dir / "skills";
  const stdfs::path space = root / ".spaces" / "ws-1";
  const stdfs::path in_root = root / copy_name('1');
  const stdfs::path in_space = space / copy_name('2');
  write_file(root / "demo" / "SKILL.md", "a skill");
  write_file(in_root / "scripts" / "run.sh", "half");
  write_file(in_space / "SKILL.md", "half");
  write_file(space / "tool" / "SKILL.md", "a space skill");
  // A deployment copy's rewrite in a library that is also an agent's folder: its own recovery's.
  write_file(root / copy_name('3') / "SKILL.md", "new");
  write_file(root / backup_name('3') / "SKILL.md", "old");
  write_file(dir / "elsewhere" / copy_name('4') / "SKILL.md", "not ours");
  make_link(dir / "elsewhere", root / ".spaces" / "linked");

  fs::DeferredRemovals later;
  EXPECT_EQ(note_library_copy_leftovers(root, later), 2u);
  EXPECT_TRUE(stdfs::exists(in_root)) << "removed during start-up";
  later.start();
  later.wait();
  EXPECT_FALSE(stdfs::exists(in_root));
  EXPECT_FALSE(stdfs::exists(in_space));
  for (const stdfs::path& stays :
       {root / "demo" / "SKILL.md", space / "tool" / "SKILL.md", root / copy_name('3'),
        root / backup_name('3'), dir / "elsewhere" / copy_name('4') / "SKILL.md"}) {
    EXPECT_TRUE(stdfs::exists(stays)) << stays;
  }
}

// The root is where commands move into: resolved when it is a link.
TEST(LibraryCopyLeftoversTest, ALinkedRootIsLookedIntoWhereItLeadsAndAMissingOneIsPassedOver) {
  const testing::TempDir dir;
  write_file(dir / "real" / copy_name('1') / "SKILL.md", "half");
  make_link(dir / "real", dir / "linked");
  fs::DeferredRemovals later;
  EXPECT_EQ(note_library_copy_leftovers(dir / "missing", later), 0u);
  EXPECT_EQ(note_library_copy_leftovers(dir / "linked", later), 1u);
  later.start();
  later.wait();
  EXPECT_FALSE(stdfs::exists(dir / "real" / copy_name('1')));
  EXPECT_TRUE(stdfs::is_symlink(dir / "linked"));
}

}  // namespace
}  // namespace velmor::library
