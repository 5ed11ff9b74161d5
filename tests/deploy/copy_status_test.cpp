// The status rule of copied deployments, one row per branch of the rule.
#include "deploy/copy_status.h"

#include <gtest/gtest.h>

namespace velmor::deploy {
namespace {

using records::DeploymentHealth;

// Letters stand for contents, given in the order copy, recorded deployment, library. A copy equal
// to the library is Ok even when both differ from the deployed hash: copy b, deployed a, library
// b. An absent copy is nullopt and gives TargetMissing although the other two hashes agree.
TEST(CopyStatusTest, FromTheThreeHashes) {
  struct Case {
    const char* name;
    std::optional<std::string_view> copy;
    std::string_view deployed;
    std::string_view library;
    DeploymentHealth want;
  } const cases[] = {
      {"no copy", std::nullopt, "a", "a", DeploymentHealth::TargetMissing},
      {"nothing changed", "a", "a", "a", DeploymentHealth::Ok},
      {"library changed", "a", "a", "b", DeploymentHealth::Behind},
      {"copy changed into the library's content", "b", "a", "b", DeploymentHealth::Ok},
      {"only the copy changed", "b", "a", "a", DeploymentHealth::LocallyModified},
      {"both changed differently", "b", "a", "c", DeploymentHealth::Diverged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copy_status_from_hashes(c.copy, c.deployed, c.library), c.want);
  }
}

}  // namespace
}  // namespace velmor::deploy
