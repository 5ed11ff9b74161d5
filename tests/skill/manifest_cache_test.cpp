// The manifest cache: what a rebuild reads (seen through the content-read seam), what the
// fingerprint covers, poisoning, and the wholesale clear at the folder limit.
#include "skill/manifest_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using records::SkillManifest;
using testing::expected_content_hash;
using testing::make_link;
using testing::openssl_sha256;
using testing::set_mtime;
using testing::TempDir;
using testing::write_file;

// Records the names of the files whose content builds read while it lives.
class ContentReads {
 public:
  // The observer holds a pointer to this object, so it may run only while the object lives. It
  // keeps the last part of each path, which is why lib/b.py shows up as b.py.
  ContentReads() {
    TEST_set_content_read_observer(
        [this](const stdfs::path& file) { names_.push_back(file.filename().string()); });
  }
  // An empty observer replaces the lambda before names_ goes away, so a later build cannot call
  // into a dead object.
  ~ContentReads() { TEST_set_content_read_observer({}); }
  // Hands over the names and empties the list, so each call covers the reads since the one before.
  // The multiset drops the order but keeps repeats: a file read twice appears twice.
  std::multiset<std::string> take() {
    std::multiset<std::string> out(names_.begin(), names_.end());
    names_.clear();
    return out;
  }

 private:
  std::vector<std::string> names_;
};

class ManifestCacheTest : public ::testing::Test {
 protected:
  // Fixed times let a test put a file back to the exact same fingerprint after a rewrite. The four
  // bytes of a.txt matter for the same reason.
  void SetUp() override {
    write_file(skill / "SKILL.md", "# one");
    write_file(skill / "a.txt", "aaaa");
    write_file(skill / "lib" / "b.py", "print(2)");
    for (const char* f : {"SKILL.md", "a.txt", "lib/b.py"}) set_mtime(skill / f, 1'700'000'000, 5);
  }
  // A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
  // value. The test then goes on with an empty manifest.
  SkillManifest build_ok() {
    auto manifest = build_skill_manifest(skill, cache);
    EXPECT_TRUE(manifest.has_value()) << manifest.error().text;
    return manifest.value_or(SkillManifest{});
  }

  // Members are built in this order: skill needs dir. The reads recorder comes last and is
  // destroyed first, so the observer is gone before the cache and the folder are.
  TempDir dir;
  stdfs::path skill = dir / "skill";
  ManifestCache cache;
  ContentReads reads;
};

TEST_F(ManifestCacheTest, UnchangedFolderIsRebuiltWithoutReadingContent) {
  const SkillManifest first = build_ok();
  // The cache starts empty, so the first build has to read all three files.
  EXPECT_EQ(reads.take(), (std::multiset<std::string>{"SKILL.md", "a.txt", "b.py"}));
  const SkillManifest second = build_ok();
  EXPECT_TRUE(reads.take().empty());
  EXPECT_EQ(second, first);
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(ManifestCacheTest, OnlyAChangedFileIsReadAgain) {
  const SkillManifest first = build_ok();
  // Drops the names from the first build. Without this they would be counted with those of the
  // second.
  reads.take();
  write_file(skill / "a.txt", "bbbbbb");
  set_mtime(skill / "a.txt", 1'700'000'001, 0);
  const SkillManifest second = build_ok();
  EXPECT_EQ(reads.take(), (std::multiset<std::string>{"a.txt"}));
  // Paths are in byte order, SKILL.md, a.txt, lib/b.py, so index 1 is a.txt.
  EXPECT_EQ(second.files[1].blob_hash, openssl_sha256("bbbbbb"));
  EXPECT_NE(second.content_hash, first.content_hash);
  EXPECT_EQ(second.content_hash,
            expected_content_hash(
                {{"SKILL.md", "# one"}, {"a.txt", "bbbbbb"}, {"lib/b.py", "print(2)"}}));
}

TEST_F(ManifestCacheTest, ANanosecondOfModifiedTimeCounts) {
  build_ok();
  reads.take();
  // Content, size and seconds stay as they were. The nanoseconds going from 5 to 6 are the one
  // difference.
  set_mtime(skill / "SKILL.md", 1'700'000'000, 6);
  build_ok();
  EXPECT_EQ(reads.take(), (std::multiset<std::string>{"SKILL.md"}));
}

TEST_F(ManifestCacheTest, SameSizeAndTimeKeepTheCachedDigest) {
  // The fingerprint is the modified time, the size and the executable flag, nothing else: a
  // rewrite that restores all three is taken as unchanged.
  const SkillManifest first = build_ok();
  reads.take();
  // Four bytes again, like "aaaa", so the size does not give the rewrite away.
  write_file(skill / "a.txt", "zzzz");
  set_mtime(skill / "a.txt", 1'700'000'000, 5);
  const SkillManifest second = build_ok();
  EXPECT_TRUE(reads.take().empty());
  // Equality covers the digests, so the result still carries the hash of "aaaa" although the disk
  // now holds "zzzz".
  EXPECT_EQ(second, first);
}

TEST_F(ManifestCacheTest, ExecutableFlagIsFingerprintedButNotHashed) {
  const SkillManifest first = build_ok();
  reads.take();
  // Changing the mode leaves the modified time and the size alone, so the flag by itself must
  // cause the new read.
  stdfs::permissions(skill / "lib" / "b.py", stdfs::perms::owner_exec, stdfs::perm_options::add);
  const SkillManifest second = build_ok();
  EXPECT_EQ(reads.take(), (std::multiset<std::string>{"b.py"}));
  EXPECT_TRUE(second.files[2].executable);
  EXPECT_FALSE(first.files[2].executable);
  EXPECT_EQ(second.content_hash, first.content_hash);
}

TEST_F(ManifestCacheTest, AddedAndRemovedFiles) {
  build_ok();
  reads.take();
  write_file(skill / "new.md", "new");
  stdfs::remove(skill / "a.txt");
  const SkillManifest second = build_ok();
  // The two kept files come from the cache, and the removed one needs no read: it just drops out
  // of the manifest and of the content hash.
  EXPECT_EQ(reads.take(), (std::multiset<std::string>{"new.md"}));
  EXPECT_EQ(
      second.content_hash,
      expected_content_hash({{"SKILL.md", "# one"}, {"lib/b.py", "print(2)"}, {"new.md", "new"}}));
}

TEST_F(ManifestCacheTest, PathsToOneFolderShareTheEntry) {
  make_link(skill, dir / "via-link");
  build_ok();
  reads.take();
  const auto linked = build_skill_manifest(dir / "via-link", cache);
  ASSERT_TRUE(linked.has_value());
  // Goes down into lib and back up. The path text differs from skill, but both resolve to the same
  // folder, and that resolved path is the key.
  const auto dotted = build_skill_manifest(skill / "lib" / "..", cache);
  ASSERT_TRUE(dotted.has_value());
  EXPECT_TRUE(reads.take().empty());
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(ManifestCacheTest, FailedBuildLeavesTheCacheAsItWas) {
  build_ok();
  reads.take();
  // A link to nothing makes the build fail while an entry for this folder is already held.
  make_link("nowhere", skill / "dangling");
  EXPECT_FALSE(build_skill_manifest(skill, cache).has_value());
  stdfs::remove(skill / "dangling");
  build_ok();
  // No reads means the entry from the first build outlived the failed one.
  EXPECT_TRUE(reads.take().empty());
}

TEST_F(ManifestCacheTest, PoisonedCacheIsNoCacheButBuildsGoOn) {
  cache.TEST_poison();
  const SkillManifest first = build_ok();
  // A poisoned cache gives no hits, so this build and the next each read all three files.
  EXPECT_EQ(reads.take().size(), 3u);
  const SkillManifest second = build_ok();
  EXPECT_EQ(reads.take().size(), 3u);
  EXPECT_EQ(second, first);
  // Nothing is stored either, so the size stays at 0 after two good builds.
  EXPECT_EQ(cache.size(), 0u);
}

TEST(ManifestCacheLimitTest, ANewFolderBeyondTheLimitClearsEverything) {
  TempDir dir;
  ManifestCache cache;
  // Empty folders are enough, since an entry is held for each folder even when it has no files.
  for (size_t i = 0; i < ManifestCache::kMaxFolders; ++i) {
    const stdfs::path folder = dir / std::to_string(i);
    stdfs::create_directory(folder);
    ASSERT_TRUE(build_skill_manifest(folder, cache).has_value());
  }
  EXPECT_EQ(cache.size(), ManifestCache::kMaxFolders);

  // A folder already held is replaced in place: nothing is dropped.
  write_file(dir / "0" / "x.md", "changed");
  // The cache is full here, but the key is already in it, so the count stays at the limit.
  ASSERT_TRUE(build_skill_manifest(dir / "0", cache).has_value());
  EXPECT_EQ(cache.size(), ManifestCache::kMaxFolders);

  stdfs::create_directory(dir / "one-more");
  // A new key on a full cache drops all entries first and is then stored, so the count falls from
  // the limit to 1.
  ASSERT_TRUE(build_skill_manifest(dir / "one-more", cache).has_value());
  EXPECT_EQ(cache.size(), 1u);
  // Entries are keyed by the resolved path, so the lookup has to resolve it the same way or it
  // would miss.
  EXPECT_NE(cache.lookup(stdfs::canonical(dir / "one-more").string()), nullptr);
  EXPECT_EQ(cache.lookup(stdfs::canonical(dir / "1").string()), nullptr);
}

}  // namespace
}  // namespace velmor::skill
