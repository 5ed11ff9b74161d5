// Hashing the files of a manifest build: a large folder spread over the blocking pool gives the
// same manifest and reports the same failure as one file after another; a small folder stays on
// the calling thread.
#include "skill/file_digests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/io_error.h"
#include "base/task_runtime.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using testing::openssl_sha256;
using testing::TempDir;
using testing::write_file;

// 40 files of 160 KiB (6.25 MiB in all): enough to be shared out.
constexpr int kFiles = 40;
std::string content_of(int i) { return std::string(160 * 1024, static_cast<char>('a' + i % 26)); }
std::string name_of(int i) { return "f" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

struct Observer {
  Observer(std::function<void(const stdfs::path&)> f) { TEST_set_content_read_observer(f); }
  ~Observer() { TEST_set_content_read_observer({}); }
};

class FileDigestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(skill / "SKILL.md", "x");
    for (int i = 0; i < kFiles; ++i) write_file(skill / "data" / name_of(i), content_of(i));
  }
  Result<records::SkillManifest> build() {
    ManifestCache cache;
    return build_skill_manifest(skill, cache);
  }
  TempDir dir;
  stdfs::path skill = dir / "s";
  TaskRuntime runtime;  // lends its blocking pool
};

TEST_F(FileDigestsTest, ALargeFolderGetsTheSameManifest) {
  const auto manifest = build();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  ASSERT_EQ(manifest->files.size(), static_cast<size_t>(kFiles + 1));
  EXPECT_EQ(manifest->files.front().path, "SKILL.md");  // "S" sorts before "d"
  for (int i = 0; i < kFiles; ++i) {
    const auto& file = manifest->files[i + 1];
    SCOPED_TRACE(file.path);
    EXPECT_EQ(file.path, "data/" + name_of(i));
    EXPECT_EQ(file.blob_hash, openssl_sha256(content_of(i)));
    EXPECT_EQ(file.size, content_of(i).size());
  }
}

TEST_F(FileDigestsTest, TheFirstFailingFileInOrderIsReported) {
  // f05 fails late, f30 early: f05 is still the one reported.
  const stdfs::path early = stdfs::canonical(skill) / "data" / name_of(30);
  const stdfs::path late = stdfs::canonical(skill) / "data" / name_of(5);
  Observer observer([&](const stdfs::path& file) {
    if (file != early && file != late) return;
    if (file == late) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stdfs::remove(file);
    stdfs::create_symlink("elsewhere", file);  // opening it now fails
  });
  const auto manifest = build();
  ASSERT_FALSE(manifest.has_value());
  EXPECT_EQ(manifest.error().text, "无法读取文件 " + late.string() + ": " + io_error_text(ELOOP));
}

// What the walk found is what is read: a folder swapped for a link to the outside after the walk
// is refused, while a file saved anew in its place (another file now) is read as it now is.
TEST_F(FileDigestsTest, AFileIsReadOnlyWhereTheWalkFoundIt) {
  stdfs::remove_all(skill / "data");
  write_file(skill / "data" / "notes.md", "walked");
  write_file(skill / "saved.md", "before");
  write_file(dir / "outside" / "notes.md", "outside");
  const stdfs::path root = stdfs::canonical(skill);
  struct Case {
    const char* name;
    stdfs::path read;
    std::function<void()> change;
    std::string outcome;  // the content read, or the failure
  } cases[] = {
      {"folder swapped for a link", root / "data" / "notes.md",
       [&] {
         stdfs::rename(root / "data", dir / "away");
         stdfs::create_directory_symlink(dir / "outside", root / "data");
       },
       "无法读取文件 " + (root / "data" / "notes.md").string() + ": " + io_error_text(ELOOP)},
      {"file saved anew", root / "saved.md",
       [&] {
         write_file(root / "saved.md.tmp", "after!");
         stdfs::rename(root / "saved.md.tmp", root / "saved.md");
       },
       openssl_sha256("after!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool changed = false;
    Observer observer([&](const stdfs::path& file) {
      if (file != c.read || changed) return;
      changed = true;
      c.change();
    });
    const auto manifest = build();
    ASSERT_TRUE(changed);
    if (!manifest) {
      EXPECT_EQ(manifest.error().text, c.outcome);
      continue;
    }
    bool found = false;
    for (const auto& file : manifest->files) {
      if (root / file.path != c.read) continue;
      found = true;
      EXPECT_EQ(file.blob_hash, c.outcome);
      EXPECT_EQ(file.size, 6u);
    }
    EXPECT_TRUE(found);
  }
}

// Files read in one piece, in exactly one piece, and in more than one.
TEST_F(FileDigestsTest, EveryFileIsReadToItsEnd) {
  stdfs::remove_all(skill / "data");
  const size_t piece = 256 * 1024;
  const std::vector<size_t> sizes = {0, 1, piece - 1, piece, piece + 1, 3 * piece};
  for (size_t i = 0; i < sizes.size(); ++i) {
    write_file(skill / "data" / name_of(static_cast<int>(i)), std::string(sizes[i], 'a' + i));
  }
  const auto manifest = build();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  ASSERT_EQ(manifest->files.size(), sizes.size() + 1);
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(manifest->files[i + 1].size, sizes[i]);
    EXPECT_EQ(manifest->files[i + 1].blob_hash, openssl_sha256(std::string(sizes[i], 'a' + i)));
  }
}

TEST_F(FileDigestsTest, ASmallFolderStaysOnTheCallingThread) {
  stdfs::remove_all(skill / "data");
  for (int i = 0; i < 20; ++i) write_file(skill / "small" / name_of(i), "small");
  std::mutex mutex;
  std::set<std::thread::id> readers;
  Observer observer([&](const stdfs::path&) {
    std::lock_guard lock(mutex);
    readers.insert(std::this_thread::get_id());
  });
  const auto manifest = build();
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  EXPECT_EQ(readers, std::set<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
}  // namespace velmor::skill
