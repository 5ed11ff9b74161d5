// Reading one skill file: escapes by "..", absolute paths and links are refused, only regular
// files are read, and the bytes are exactly those the manifest digested.
#include "skill/skill_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::openssl_sha256;
using testing::TempDir;
using testing::write_file;

// Exercises read_skill_file on a small folder of plain files, links that stay inside or lead out,
// and a fifo. Two fixed refusal texts show which check spoke: this one for a relative path
// rejected by its text alone, the next for a path that resolves to a wrong place or kind. Paths
// that cannot be resolved or opened give a message with a known beginning instead. The last tests
// tie the reader to the manifest, whose entries must read back with the recorded hash and size.
constexpr std::string_view kUnsafe = "技能文件路径不安全";
constexpr std::string_view kOutside = "技能文件位于技能目录之外或不是普通文件";

std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class SkillFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(skill / "SKILL.md", "# skill");
    write_file(skill / "a" / "b.md", "inner");
    write_file(skill / "empty.txt", "");
    write_file(skill / "dir\\name", "backslash is a name character");
    write_file(dir / "outside.md", "secret");
    // The neighbour's path begins with the same characters as the root, so a containment check on
    // bare text prefixes would take skill-other for a part of skill.
    write_file(dir / "skill-other" / "x.md", "neighbour secret");
    make_link("a/b.md", skill / "inside-link");
    make_link("../outside.md", skill / "outside-link");
    make_link(dir / "outside.md", skill / "outside-absolute-link");
    // This link leads to the parent without any ".." in the requested path. So up/skill/SKILL.md
    // goes out and comes back in and is readable, while up/outside.md must be caught after
    // resolving.
    make_link("..", skill / "up");
    make_link("../skill-other", skill / "neighbour");
    make_link("missing.md", skill / "dangling");
    // A plain blocking open of a fifo for reading waits for a writer, and none ever comes here, so
    // a reader that opened before checking the type would hang.
    ASSERT_EQ(mkfifo((skill / "pipe").c_str(), 0644), 0);
    make_link("pipe", skill / "pipe-link");
  }
  TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  stdfs::path skill = dir / "skill";
};

TEST_F(SkillFileReaderTest, ReadsFilesInsideTheFolder) {
  struct Case {
    const char* relative;
    const char* content;
  } cases[] = {
      {"SKILL.md", "# skill"},
      {"a/b.md", "inner"},
      {"a/./b.md", "inner"},
      {"./SKILL.md", "# skill"},
      {"a//b.md", "inner"},
      {"inside-link", "inner"},
      {"empty.txt", ""},
      {"up/skill/SKILL.md", "# skill"},
      {"dir\\name", "backslash is a name character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto bytes = read_skill_file(skill, c.relative);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
    EXPECT_EQ(as_text(*bytes), c.content);
  }
}

TEST_F(SkillFileReaderTest, RefusesEscapesAndSpecialFiles) {
  const std::string in_dir = dir.path().string();
  struct Case {
    // A std::string keeps all 26 bytes of the row with an embedded zero: 8 for SKILL.md, the zero,
    // 7 for /../../ and 10 for outside.md. As a C string it would end after SKILL.md and name a
    // readable file.
    std::string relative;
    std::string_view want;
  } cases[] = {
      {"../outside.md", kUnsafe},
      {"a/../../outside.md", kUnsafe},
      {"a/../SKILL.md", kUnsafe},  // any ".." component, even one that stays inside
      {"..", kUnsafe},
      {in_dir + "/outside.md", kUnsafe},
      {"/etc/passwd", kUnsafe},
      {std::string("SKILL.md\0/../../outside.md", 26), kUnsafe},
      {"a\nb.md", kUnsafe},
      {"outside-link", kOutside},
      {"outside-absolute-link", kOutside},
      {"neighbour/x.md", kOutside},
      {"up/outside.md", kOutside},
      {"up/skill-other/x.md", kOutside},
      {"a", kOutside},
      {"", kOutside},
      {".", kOutside},
      {"pipe", kOutside},
      {"pipe-link", kOutside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto bytes = read_skill_file(skill, c.relative);
    ASSERT_FALSE(bytes.has_value()) << as_text(*bytes);
    // Comparing the text pins down which check refused. The empty path and "." both name the root
    // itself, a folder, so they fail as not regular rather than as unsafe.
    EXPECT_EQ(bytes.error().text, c.want);
  }
}

TEST_F(SkillFileReaderTest, DevicesAreNotRegularFiles) {
  // Reading /dev/zero never reaches an end, so the refusal has to come before the content is read.
  make_link("/dev/zero", skill / "zero");
  const auto through_link = read_skill_file(skill, "zero");
  ASSERT_FALSE(through_link.has_value());
  EXPECT_EQ(through_link.error().text, kOutside);
  // A folder that holds a device but no SKILL.md is no skill folder: refused as well.
  const auto dev = read_skill_file("/dev", "null");
  ASSERT_FALSE(dev.has_value());
  EXPECT_EQ(dev.error().text, kOutside);
}

TEST_F(SkillFileReaderTest, UnresolvablePathsNameWhatWasPassed) {
  struct Case {
    stdfs::path root;
    std::string relative;
    // Only the beginning is compared, as the system's reason follows the colon. The row with ".."
    // expects the unsafe text although a/missing does not exist, so the text check comes before
    // resolving.
    std::string prefix;
  } cases[] = {
      {skill, "missing.md", "无法读取技能文件 missing.md: "},
      {skill, "dangling", "无法读取技能文件 dangling: "},
      {skill, "a/missing/../b.md", "技能文件路径不安全"},
      {skill, "SKILL.md/x", "无法读取技能文件 SKILL.md/x: "},
      {dir / "no-such-skill", "SKILL.md",
       "无法读取技能目录 " + (dir / "no-such-skill").string() + ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto bytes = read_skill_file(c.root, c.relative);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_TRUE(bytes.error().text.starts_with(c.prefix)) << bytes.error().text;
  }
}

TEST_F(SkillFileReaderTest, RootGivenThroughALinkIsComparedResolved) {
  // The file resolves to a path below the real folder, which is not below skill-link as text. Both
  // sides must be resolved before they are compared.
  make_link(skill, dir / "skill-link");
  const auto bytes = read_skill_file(dir / "skill-link", "inside-link");
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
  EXPECT_EQ(as_text(*bytes), "inner");
  const auto escape = read_skill_file(dir / "skill-link", "outside-link");
  ASSERT_FALSE(escape.has_value());
  EXPECT_EQ(escape.error().text, kOutside);
}

TEST_F(SkillFileReaderTest, ManifestEntriesReadBackTheirDigests) {
  stdfs::remove(skill / "dangling");
  const std::string large(600000, '\x7f');
  write_file(skill / "big.bin", large);
  ManifestCache cache;
  const auto manifest = build_skill_manifest(skill, cache);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().text;
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(manifest->files.empty());
  for (const auto& entry : manifest->files) {
    SCOPED_TRACE(entry.path);
    const auto bytes = read_skill_file(manifest->root_path, entry.path);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
    EXPECT_EQ(openssl_sha256(as_text(*bytes)), entry.blob_hash);
    EXPECT_EQ(bytes->size(), entry.size);
  }
}

TEST_F(SkillFileReaderTest, UnreadableFileNamesTheResolvedPath) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  write_file(skill / "locked.md", "x", 0000);
  const auto bytes = read_skill_file(skill, "locked.md");
  ASSERT_FALSE(bytes.has_value());
  // Once the path has resolved, the message names the canonical absolute path, not the relative
  // text used for unresolvable ones.
  const std::string prefix =
      "无法读取技能文件 " + (stdfs::canonical(skill) / "locked.md").string() + ": ";
  EXPECT_TRUE(bytes.error().text.starts_with(prefix)) << bytes.error().text;
}

}  // namespace
}  // namespace velmor::skill
