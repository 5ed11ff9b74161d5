// Folder times: which entries count towards the modified time, and when there is none.
#include "scan/skill_dir_times.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"

namespace velmor::scan {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::set_mtime;
using testing::TempDir;
using testing::write_file;

// Gives small trees fixed times and checks which entry decides the modified time. The result is
// the newest time among the skill folder itself, the files below it and the targets of links, in
// whole milliseconds. The three constants lie far apart, so the value returned shows which entry
// won. Each tree is built first and the skill folder's own time set afterwards, since adding
// entries changes it.
constexpr time_t kOld = 1'500'000'000;
constexpr time_t kFile = 1'600'000'000;
constexpr time_t kNewest = 1'700'000'000;

TEST(SkillDirTimesTest, WhatCountsTowardsTheModifiedTime) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture anything. They receive the skill
    // folder and a second folder outside it for link targets.
    void (*make)(const stdfs::path& skill, const stdfs::path& outside);
    std::optional<uint64_t> want;
  } const cases[] = {
      {"the folder alone", [](const stdfs::path&, const stdfs::path&) {}, kOld * 1000ull},
      {"a file below",
       [](const stdfs::path& s, const stdfs::path&) {
         write_file(s / "a" / "b" / "f", "x");
         // The nanoseconds are cut, not rounded: 999,999,999 ns count as 999 ms, not as another
         // second.
         set_mtime(s / "a" / "b" / "f", kFile, 999'999'999);
         set_mtime(s / "a" / "b", kOld, 0);
         set_mtime(s / "a", kOld, 0);
       },
       kFile * 1000ull + 999},
      {"sub-folders' own times do not count",
       [](const stdfs::path& s, const stdfs::path&) {
         stdfs::create_directories(s / "sub");
         set_mtime(s / "sub", kNewest, 0);
       },
       kOld * 1000ull},
      {"OS metadata files do not count",
       [](const stdfs::path& s, const stdfs::path&) {
         for (const char* name : {".DS_Store", "Thumbs.db", "desktop.ini", "._x"}) {
           write_file(s / name, "x");
           set_mtime(s / name, kNewest, 0);
         }
       },
       kOld * 1000ull},
      {"a link counts with its target's time",
       [](const stdfs::path& s, const stdfs::path& o) {
         write_file(o / "f", "x");
         set_mtime(o / "f", kNewest, 0);
         make_link(o / "f", s / "link");
       },
       kNewest * 1000ull},
      {"a folder link counts with the folder's own time but is not entered",
       [](const stdfs::path& s, const stdfs::path& o) {
         write_file(o / "d" / "inner", "x");
         // The file inside is newer than the linked folder. A result of kFile therefore shows that
         // the folder's time was used and its contents were not looked at.
         set_mtime(o / "d" / "inner", kNewest, 0);
         set_mtime(o / "d", kFile, 0);
         make_link(o / "d", s / "dlink");
       },
       kFile * 1000ull},
      {"broken links and special files do not count",
       [](const stdfs::path& s, const stdfs::path& o) {
         make_link(o / "gone", s / "broken");
         // A failed ASSERT returns from this lambda only; the loop would go on to check the tree.
         ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0644), 0);
         set_mtime(s / "fifo", kNewest, 0);
       },
       kOld * 1000ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const stdfs::path skill = dir / "skill";
    stdfs::create_directories(skill);
    stdfs::create_directories(dir / "outside");
    c.make(skill, dir / "outside");
    // Has to follow make: creating entries moves the folder's time to the present, which would
    // beat all three constants.
    set_mtime(skill, kOld, 0);
    const SkillDirTimes times = skill_dir_times(skill);
    EXPECT_EQ(times.modified, c.want);
    EXPECT_EQ(times.created, testing::birth_millis(skill));
  }
}

TEST(SkillDirTimesTest, TimesBeforeNineteenSeventyAndMissingFolders) {
  TempDir dir;
  write_file(dir / "skill" / "f", "x");
  set_mtime(dir / "skill" / "f", -5, 0);
  set_mtime(dir / "skill", -10, 0);
  // The newest time is -5 s, which an unsigned count of milliseconds since 1970 cannot hold, so
  // there is no value at all.
  EXPECT_EQ(skill_dir_times(dir / "skill").modified, std::nullopt);
  // 5 s and 2,000,000 ns give 5,002 ms. The folder is still at -10 s, so one entry from before
  // 1970 does not spoil a later one.
  set_mtime(dir / "skill" / "f", 5, 2'000'000);
  EXPECT_EQ(skill_dir_times(dir / "skill").modified, 5002u);

  const SkillDirTimes missing = skill_dir_times(dir / "missing");
  EXPECT_EQ(missing.created, std::nullopt);
  EXPECT_EQ(missing.modified, std::nullopt);
}

// A link given as the folder itself is entered, unlike a folder link found inside a skill. Only
// the file "f" has kNewest, so the result proves that the contents were read.
TEST(SkillDirTimesTest, TheFolderMayItselfBeALink) {
  TempDir dir;
  write_file(dir / "real" / "f", "x");
  set_mtime(dir / "real" / "f", kNewest, 0);
  set_mtime(dir / "real", kOld, 0);
  make_link(dir / "real", dir / "link");
  EXPECT_EQ(skill_dir_times(dir / "link").modified, kNewest * 1000ull);
}

}  // namespace
}  // namespace velmor::scan
