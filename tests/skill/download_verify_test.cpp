// Verification of downloaded files: every check with its text, the limits at their edges, and
// the order in which the checks are made.
#include "skill/download_verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

using records::DownloadedSkillFile;
using records::ManifestFile;
using records::SkillManifest;
using testing::expected_content_hash;
using testing::openssl_sha256;

using Entries = std::vector<std::pair<std::string, std::string>>;

// A manifest that truly describes `entries`, built with independent digests.
SkillManifest describe(const Entries& entries) {
  // The total starts at 0 and grows with each entry, so it ends as the true sum of the sizes.
  SkillManifest manifest{"/ignored", expected_content_hash(entries), 0, {}};
  for (const auto& [path, content] : entries) {
    manifest.files.push_back(
        ManifestFile{path, openssl_sha256(content), content.size(), std::nullopt, false});
    manifest.total_size += content.size();
  }
  return manifest;
}

// Keeps the order of the entries, so files[i] here and manifest.files[i] from describe name the
// same file. The spoiling cases rely on that.
std::vector<DownloadedSkillFile> receive(const Entries& entries) {
  std::vector<DownloadedSkillFile> files;
  for (const auto& [path, content] : entries) {
    files.push_back(
        DownloadedSkillFile{path, std::vector<uint8_t>(content.begin(), content.end())});
  }
  return files;
}

// Folds the result into one string, so a pass and each failure are compared the same way, by exact
// text.
std::string outcome(const SkillManifest& manifest, const std::vector<DownloadedSkillFile>& files) {
  const auto r = verify_downloaded_files(manifest, files);
  return r ? "ok" : r.error().text;
}

// The cases address these by index: 0 has 5 bytes, 1 has 4 and 2 has 1, which makes a total of 10.
const Entries kSkill = {{"SKILL.md", "# pdf"}, {"scripts/run.sh", "echo"}, {"a b.md", "x"}};

TEST(DownloadVerifyTest, AcceptsFilesThatMatchInAnyReceivedOrder) {
  const SkillManifest manifest = describe(kSkill);
  auto files = receive(kSkill);
  EXPECT_EQ(outcome(manifest, files), "ok");
  // Only the received list is reversed, so files have to be matched by path and not by position.
  std::reverse(files.begin(), files.end());
  EXPECT_EQ(outcome(manifest, files), "ok");
  // With nothing listed and nothing received the counts and totals agree at 0, and an empty
  // download is accepted.
  EXPECT_EQ(outcome(describe({}), {}), "ok");
}

TEST(DownloadVerifyTest, EachCheckHasItsText) {
  // Each case starts from a matching pair and spoils it in place. Where a change breaks several
  // rules, the text shows which check comes first: a claimed size of 52,428,801 also differs from
  // the 4 bytes received, yet the size limit is reported.
  struct Case {
    const char* label;
    std::function<void(SkillManifest&, std::vector<DownloadedSkillFile>&)> spoil;
    std::string want;
  } cases[] = {
      {"one file too few received", [](auto&, auto& f) { f.pop_back(); },
       "下载文件数量与 Manifest 不一致"},
      {"total above the limit", [](auto& m, auto&) { m.total_size = 104'857'601; },
       "下载技能超过文件数量或总容量限制"},
      {"duplicate received path", [](auto&, auto& f) { f[2].path = f[1].path; },
       "Manifest 或下载内容包含重复路径"},
      {"duplicate manifest path", [](auto& m, auto&) { m.files[2].path = m.files[0].path; },
       "Manifest 或下载内容包含重复路径"},
      {"listed file missing, another received", [](auto&, auto& f) { f[1].path = "unlisted.md"; },
       "下载内容缺少文件: scripts/run.sh"},
      {"entry too large", [](auto& m, auto&) { m.files[1].size = 52'428'801; },
       "下载文件超过容量限制: scripts/run.sh"},
      {"entry at the size limit goes on to the size check",
       [](auto& m, auto&) { m.files[1].size = 52'428'800; }, "文件大小校验失败: scripts/run.sh"},
      {"content one byte short", [](auto&, auto& f) { f[0].content.pop_back(); },
       "文件大小校验失败: SKILL.md"},
      {"content changed", [](auto&, auto& f) { f[0].content[0] = '!'; },
       "文件校验和失败: SKILL.md"},
      {"upper-case digest",
       [](auto& m, auto&) {
         // The digest keeps its value and changes only its case, so the comparison must be
         // case-sensitive.
         for (char& c : m.files[2].blob_hash) c = static_cast<char>(std::toupper(c));
       },
       "文件校验和失败: a b.md"},
      {"total does not add up", [](auto& m, auto&) { m.total_size += 1; },
       "Manifest 总大小校验失败"},
      {"content hash over another order",
       [](auto& m, auto&) {
         // Hashes the same three files with the first two swapped. Each file still passes its own
         // checks, so the refusal comes from the content hash.
         m.content_hash = expected_content_hash({kSkill[1], kSkill[0], kSkill[2]});
       },
       "Manifest 内容哈希校验失败"},
      {"content hash in upper case",
       [](auto& m, auto&) {
         for (char& c : m.content_hash) c = static_cast<char>(std::toupper(c));
       },
       "Manifest 内容哈希校验失败"},
      {"entries checked in manifest order",
       [](auto& m, auto& f) {
         // Two faults at once: entry 0 has changed content of the same length, entry 2 an unsafe
         // path. The checksum of entry 0 is reported, so an entry's checks are all made before the
         // next entry's path is looked at.
         f[0].content[0] = '!';
         m.files[2].path = "../x";
         f[2].path = "../x";
       },
       "文件校验和失败: SKILL.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Built anew for each case, so one case's damage does not reach the next.
    SkillManifest manifest = describe(kSkill);
    auto files = receive(kSkill);
    c.spoil(manifest, files);
    EXPECT_EQ(outcome(manifest, files), c.want);
  }
}

TEST(DownloadVerifyTest, RefusesUnsafePaths) {
  // The last path is given its length, 5, so that the NUL stays inside it and does not end it.
  const std::string cases[] = {"/a.md",
                               "a\\b.md",
                               "a//b.md",
                               "./a.md",
                               "a/../b.md",
                               "C:a.md",
                               "   ",
                               "",
                               "a/",
                               "a\x01.md",
                               std::string("a\0.md", 5)};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // The path is the same on both sides and the digests are true, so the unsafe path is the only
    // thing wrong.
    const Entries entries = {{"SKILL.md", "x"}, {path, "y"}};
    EXPECT_EQ(outcome(describe(entries), receive(entries)), "Manifest 包含不安全路径: " + path);
  }
}

TEST(DownloadVerifyTest, FileCountLimit) {
  Entries entries;
  // The files are empty, so the total stays 0 and only the count can exceed its limit: 2001 is
  // refused, and 2000 passes after one is dropped.
  for (int i = 0; i < 2001; ++i) entries.emplace_back("f" + std::to_string(i), "");
  EXPECT_EQ(outcome(describe(entries), receive(entries)), "下载技能超过文件数量或总容量限制");
  entries.pop_back();
  EXPECT_EQ(outcome(describe(entries), receive(entries)), "ok");
}

TEST(DownloadVerifyTest, TotalSizeAtTheLimitPassesTheLimitCheck) {
  // With the total claimed at exactly 100 MiB the limit check passes and the sum check, which
  // comes later, is the one that refuses.
  SkillManifest manifest = describe(kSkill);
  // The files really add up to 10 bytes. One byte more in the claim would give the limit text, as
  // in the table of cases above.
  manifest.total_size = 104'857'600;
  EXPECT_EQ(outcome(manifest, receive(kSkill)), "Manifest 总大小校验失败");
}

}  // namespace
}  // namespace velmor::skill
