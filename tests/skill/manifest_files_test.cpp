// Loading or locating a manifest's files in its folder: order, path checks, and nothing taken
// from outside.
#include "skill/manifest_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/task_runtime.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using records::ManifestFile;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// Fills in the path and leaves the digest empty and the size 0. Locating a file works from the
// path alone, so the size and digest of such an entry say nothing about the file on disk.
ManifestFile listed(std::string path) { return ManifestFile{std::move(path), "", 0, {}, false}; }

TEST(ManifestFilesTest, ReadsEveryListedFileInManifestOrder) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  write_file(s / "SKILL.md", "skill");
  // The length is given because the text starts with a zero byte. Without it the string would end
  // there and be empty.
  write_file(s / "lib" / "a.bin", std::string("\0\1\2", 3));
  make_link("SKILL.md", s / "alias");
  ManifestCache cache;
  const auto manifest = build_skill_manifest(s, cache);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  const auto files = read_manifest_files(s, manifest->files);
  ASSERT_TRUE(files.has_value()) << files.error().text;
  // The count is asserted before the indexing below, which would otherwise run past the end of a
  // short result.
  ASSERT_EQ(files->size(), 3u);
  EXPECT_EQ((*files)[0].path, "SKILL.md");
  EXPECT_EQ((*files)[1].path, "alias");
  EXPECT_EQ((*files)[2].path, "lib/a.bin");
  // The alias is listed under its own name but carries the bytes of SKILL.md, the file it points
  // to.
  EXPECT_EQ((*files)[1].content, (std::vector<uint8_t>{'s', 'k', 'i', 'l', 'l'}));
  EXPECT_EQ((*files)[2].content, (std::vector<uint8_t>{0, 1, 2}));
}

TEST(ManifestFilesTest, EmptyManifestReadsNothing) {
  // With nothing listed, a missing folder is no error.
  const auto files = read_manifest_files("/no/such/folder", {});
  ASSERT_TRUE(files.has_value());
  EXPECT_TRUE(files->empty());
}

TEST(ManifestFilesTest, Failures) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  write_file(s / "SKILL.md", "skill");
  write_file(dir / "outside.md", "secret");
  make_link("../outside.md", s / "out");
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing.
  ASSERT_EQ(mkfifo((s / "pipe").c_str(), 0644), 0);
  stdfs::create_directories(s / "folder");
  // Each row lists paths and the start of the expected error. In two rows a good SKILL.md comes
  // first, so one bad entry must fail the whole call, with no partial list.
  struct Case {
    std::vector<std::string> paths;
    std::string prefix;
  } cases[] = {
      {{"SKILL.md", "../outside.md"}, "Manifest 包含不安全路径: ../outside.md"},
      {{"/etc/passwd"}, "Manifest 包含不安全路径: /etc/passwd"},
      {{"SKILL.md", "gone.md"}, "无法读取文件 " + (s / "gone.md").string() + ": "},
      {{"out"}, "无法读取文件 " + (s / "out").string() + ": "},
      {{"pipe"}, "无法读取文件 " + (s / "pipe").string() + ": "},
      {{"folder"}, "无法读取文件 " + (s / "folder").string() + ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::vector<ManifestFile> entries;
    for (const auto& p : c.paths) entries.push_back(listed(p));
    const auto files = read_manifest_files(s, entries);
    ASSERT_FALSE(files.has_value());
    // Read failures end in the system's own description, so the text is compared up to that point.
    EXPECT_TRUE(files.error().text.starts_with(c.prefix)) << files.error().text;
    const auto located = locate_manifest_files(s, entries);
    ASSERT_FALSE(located.has_value());
    // Reading and locating must refuse the same entries with the same words, so a caller can use
    // either one.
    EXPECT_EQ(located.error().text, files.error().text);
  }
}

TEST(ManifestFilesTest, LocatesEveryListedFileWithItsLinksFollowed) {
  TempDir dir;
  const stdfs::path s = dir / "s";
  write_file(s / "docs" / "real.md", "skill");
  make_link("docs/real.md", s / "SKILL.md");
  make_link("docs", s / "linked-docs");
  write_file(s / "run.sh", "#!/bin/sh", 0755);
  // The first two entries lead to the same file through a file link and a folder link. Both stay
  // in the result, each under its listed path.
  const std::vector<ManifestFile> entries = {listed("SKILL.md"), listed("linked-docs/real.md"),
                                             listed("run.sh")};
  const auto located = locate_manifest_files(s, entries);
  ASSERT_TRUE(located.has_value()) << located.error().text;
  // The folder is resolved first because the temporary path may itself contain a link, while
  // located files have theirs followed.
  const stdfs::path real = stdfs::canonical(s);
  EXPECT_EQ(*located,
            (std::vector<fs::SourceFile>{{"SKILL.md", real / "docs" / "real.md"},
                                         {"linked-docs/real.md", real / "docs" / "real.md"},
                                         {"run.sh", real / "run.sh"}}));
  EXPECT_TRUE(locate_manifest_files("/no/such/folder", {})->empty());
}

TEST(ManifestFilesTest, ALargeSkillReadWithHelpersGivesTheSameFilesAndTheFirstFailure) {
  // Must be alive during the reads below, which borrow its threads.
  TaskRuntime runtime;  // lends its blocking pool
  TempDir dir;
  const stdfs::path s = dir / "s";
  std::vector<ManifestFile> entries;
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 keeps the numbers three digits wide, so f100.bin to f139.bin sort in the
    // order they are made.
    const std::string name = "f" + std::to_string(100 + i) + ".bin";
    // The letter changes from file to file, so contents swapped between neighbours would show. It
    // repeats after 26: f100.bin and f126.bin both hold 'a'.
    write_file(s / name, std::string(200'000, static_cast<char>('a' + i % 26)));
    entries.push_back(ManifestFile{name, "", 200'000, {}, false});  // 8 MB in all
  }
  const auto files = read_manifest_files(s, entries);
  ASSERT_TRUE(files.has_value()) << files.error().text;
  ASSERT_EQ(files->size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ((*files)[i].path, entries[i].path);
    EXPECT_EQ((*files)[i].content, std::vector<uint8_t>(200'000, 'a' + i % 26));
  }
  // Two files go missing, f107.bin and f131.bin. Helpers may reach the later one first, yet the
  // error must name the earlier one in list order, so the message does not depend on timing.
  stdfs::remove(s / entries[7].path);
  stdfs::remove(s / entries[31].path);
  const auto failed = read_manifest_files(s, entries);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().text.starts_with("无法读取文件 " + (s / entries[7].path).string()))
      << failed.error().text;
}

}  // namespace
}  // namespace velmor::skill
