// The manifests of an upload batch: one outcome per path, in order, failures kept in place.
#include "skill/upload_manifests.h"

#include <gtest/gtest.h>

#include "support/fixture_tree.h"

namespace velmor::skill {
namespace {

using testing::openssl_sha256;
using testing::TempDir;
using testing::write_file;

// Builds the manifests of three paths, the middle one a plain file, and checks that its failure
// fills slot 1 without dropping or shifting the folder after it.
TEST(UploadManifestsTest, KeepsEveryOutcomeInPathOrder) {
  TempDir dir;
  write_file(dir / "one" / "SKILL.md", "one");
  write_file(dir / "two" / "SKILL.md", "two");
  write_file(dir / "file.md", "not a folder");
  const std::vector<std::string> paths = {(dir / "one").string(), (dir / "file.md").string(),
                                          (dir / "two").string()};
  const auto outcomes = build_manifests_in_order(paths);
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_TRUE(outcomes[0].has_value());
  // The two good folders differ in content, so the hash shows which one landed in which slot; mere
  // success would not reveal a swap.
  EXPECT_EQ(outcomes[0]->files.at(0).blob_hash, openssl_sha256("one"));
  ASSERT_FALSE(outcomes[1].has_value());
  EXPECT_EQ(outcomes[1].error().text, "技能路径不是目录: " + paths[1]);
  ASSERT_TRUE(outcomes[2].has_value());
  EXPECT_EQ(outcomes[2]->files.at(0).blob_hash, openssl_sha256("two"));
  // An empty batch gives an empty list, not a failure.
  EXPECT_TRUE(build_manifests_in_order({}).empty());
}

}  // namespace
}  // namespace velmor::skill
