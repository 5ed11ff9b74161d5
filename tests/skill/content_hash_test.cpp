// The content hash over manifest entries, checked against a digest built independently.
#include "skill/content_hash.h"

#include <gtest/gtest.h>

#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

using records::ManifestFile;
using testing::expected_content_hash;
using testing::openssl_sha256;

// Compares compute_content_hash with expected_content_hash, which works from the raw paths and
// contents, not from manifest entries. entry turns each such pair into what a manifest records:
// the path, the content's SHA-256 and its size, with no media type and the executable flag off.
ManifestFile entry(std::string path, const std::string& content) {
  return ManifestFile{std::move(path), openssl_sha256(content), content.size(), std::nullopt,
                      false};
}

TEST(ContentHashTest, DigestsPathsDigestsAndSizesInListOrder) {
  const std::string big(70000, 'z');  // a size that needs more than one byte
  const std::vector<std::pair<std::string, std::string>> files = {
      {"SKILL.md", "# hi\n"}, {"dir/empty", ""}, {"技能/big.bin", big}};
  std::vector<ManifestFile> entries;
  for (const auto& [path, content] : files) entries.push_back(entry(path, content));
  EXPECT_EQ(compute_content_hash(entries), expected_content_hash(files));

  // The same three entries in another order; the expected digest keeps the first order, so the two
  // must differ.
  std::swap(entries[0], entries[2]);
  EXPECT_NE(compute_content_hash(entries), expected_content_hash(files));
}

TEST(ContentHashTest, IgnoresMediaTypeAndExecutableFlag) {
  ManifestFile plain = entry("run.sh", "echo\n");
  // Copied, so that the two entries differ in nothing but the fields set below.
  ManifestFile marked = plain;
  marked.mime = "text/plain";
  marked.executable = true;
  EXPECT_EQ(compute_content_hash(std::vector{plain}), compute_content_hash(std::vector{marked}));
}

TEST(ContentHashTest, EmptyListIsTheDigestOfNothing) {
  EXPECT_EQ(compute_content_hash({}), openssl_sha256(""));
}

}  // namespace
}  // namespace velmor::skill
