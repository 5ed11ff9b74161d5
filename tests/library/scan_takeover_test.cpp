// The removal from a scan's result of what the library deployed: a skill goes when its path
// resolves to the folder of an agent-global deployment, by whatever way it was reached.
#include "library/scan_takeover.h"

#include <gtest/gtest.h>

#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using velmor::testing::make_link;
using velmor::testing::TempDir;
using velmor::testing::write_file;

records::ScannedSkill at(const stdfs::path& path) {
  records::ScannedSkill skill;
  skill.path = path.string();
  return skill;
}

TEST(DeployedTargetsTest, SkillsResolvingToADeployedFolderAreLeftOut) {
  TempDir dir;
  write_file(dir / "lib" / "a" / "SKILL.md", "a");
  write_file(dir / "lib" / "b" / "SKILL.md", "b");
  make_link(dir / "lib" / "a", dir / "agent" / "a");          // the deployment
  make_link(dir / "lib" / "a", dir / "other" / "alias");      // another way to the same folder
  make_link(dir / "agent" / "a", dir / "other" / "chained");  // through the deployment itself
  const DeployedTargets deployed = collect_canonical_paths(
      {(dir / "agent" / "a").string(), (dir / "agent" / "vanished").string()});
  EXPECT_EQ(deployed.canonical,
            std::unordered_set<std::string>{stdfs::canonical(dir / "lib" / "a").string()});
  EXPECT_TRUE(deployed.identities_complete);
  struct Case {
    const char* name;
    stdfs::path path;
    bool keep;
  } const cases[] = {
      {"the deployed link", dir / "agent" / "a", false},
      {"its library folder", dir / "lib" / "a", false},
      {"another link to it", dir / "other" / "alias", false},
      {"a link to the link", dir / "other" / "chained", false},
      {"another folder", dir / "lib" / "b", true},
      {"a path that no longer resolves", dir / "gone", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canonical_or_original_path(at(c.path), deployed), c.keep);
  }
  // Without identities the texts alone decide, with the same answers.
  DeployedTargets by_text = deployed;
  by_text.identities.clear();
  by_text.identities_complete = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canonical_or_original_path(at(c.path), by_text), c.keep);
  }
  EXPECT_TRUE(collect_canonical_paths({(dir / "gone").string()}).empty());
}

}  // namespace
}  // namespace velmor::library
