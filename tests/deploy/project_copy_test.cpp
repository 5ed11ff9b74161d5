// Finding a project copy and judging it: the lookup's refusals in their order, exact project
// roots, the row refresh that only push asks for, and the status of a copy from its folders.
#include "deploy/project_copy.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "deploy/copy_status.h"
#include "deploy/project_copy_world.h"
#include "records/json.h"
#include "support/fixture_tree.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using testing::Edited;
using testing::ProjectCopyWorld;

// Looks the copy up with the stored library row left as it is, unless a test asks for the refresh.
Result<ProjectCopy> find(ProjectCopyWorld& p, const std::string& skill, const std::string& root,
                         LibraryRowRefresh refresh = LibraryRowRefresh::Keep) {
  return find_project_copy(p.w.db(), p.w.library, skill, root, refresh);
}

TEST(ProjectCopyTest, FindsTheSkillItsFolderAndItsRowInExactlyThatRoot) {
  // A rel path of three segments shows that the library folder follows the whole path, not just
  // its last name.
  ProjectCopyWorld p(".spaces/team/demo");
  auto found = find(p, "s1", p.project.string());
  ASSERT_TRUE(found) << found.error().text;
  EXPECT_EQ(found->skill.id, "s1");
  EXPECT_EQ(found->library_folder, p.w.library / ".spaces" / "team" / "demo");
  EXPECT_EQ(found->deployment.id, "d1");
  EXPECT_EQ(found->copy_folder, p.copy);
  EXPECT_EQ(records::to_json(project_copy_result(found->deployment)),
            R"({"deploymentId":"d1","targetPath":")" + p.copy.string() + R"(","status":"ok"})");
}

TEST(ProjectCopyTest, RefusalsChangeNothing) {
  ProjectCopyWorld p;
  p.w.add_skill("s2", "other");
  p.w.add_skill("bad", "a/../b");
  // Roots are compared as text. A root ending in "/." or with a dot in the middle names the same
  // folder on disk but finds no row, and neither does a folder inside the project.
  const std::string root = p.project.string();
  struct Case {
    const char* name;
    std::string skill;
    std::string root;
    std::string want;
  } const cases[] = {
      {"unknown skill", "nope", root, "库记录不存在"},
      {"another skill with no copy there", "s2", root, "该技能尚未关联到该项目"},
      {"a trailing dot", "s1", root + "/.", "该技能尚未关联到该项目"},
      {"the same folder spelled differently", "s1", (p.w.projects / "." / "app").string(),
       "该技能尚未关联到该项目"},
      {"a root inside the project", "s1", (p.project / ".agents").string(),
       "该技能尚未关联到该项目"},
      {"a refused rel path comes before the row", "bad", root, "非法 rel_path: a/../b"},
  };
  // The skill "bad" has no copy here either, so its case fixes the order: were the row looked up
  // first, it would get the "not linked" message instead of the one about its path.
  const auto rows = p.w.rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = find(p, c.skill, c.root);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text, c.want);
  }
  EXPECT_EQ(p.w.rows(), rows);
}

TEST(ProjectCopyTest, OnlyTheRefreshingLookupRewritesTheLibraryRow) {
  ProjectCopyWorld p;
  p.edit(Edited::Library);
  // Read after the library folder was edited, so the stored hash is already out of date. The plain
  // lookup must hand back this old value and leave it in the row.
  const std::string before = p.stored_hash();
  auto kept = find(p, "s1", p.project.string());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->skill.content_hash, before);
  EXPECT_EQ(p.stored_hash(), before);

  auto refreshed = find(p, "s1", p.project.string(), LibraryRowRefresh::Refresh);
  ASSERT_TRUE(refreshed) << refreshed.error().text;
  const std::string now = testing::DeployWorld::hash_of(p.folder());
  // Guards the test itself: if the edit had not changed the hash, the two checks below would pass
  // without any refresh.
  EXPECT_NE(now, before);
  EXPECT_EQ(refreshed->skill.content_hash, now);
  EXPECT_EQ(p.stored_hash(), now);
}

TEST(ProjectCopyTest, StatusOfACopyFromItsFolders) {
  struct Case {
    Edited edited;
    DeploymentHealth want;
  } const cases[] = {
      {Edited::None, DeploymentHealth::Ok},
      {Edited::Library, DeploymentHealth::Behind},
      {Edited::Copy, DeploymentHealth::LocallyModified},
      {Edited::Both, DeploymentHealth::Diverged},
      {Edited::BothAlike, DeploymentHealth::Ok},
      {Edited::CopyDeleted, DeploymentHealth::TargetMissing},
  };
  // The status compares the copy's hash now, the deployed hash and the library's hash now. If just
  // the library moved on, the copy is behind; if just the copy did, it is locally modified; if
  // both did, they have diverged. The same edit on both sides gives Ok although the deployed hash
  // is old, because copy and library agree.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edited));
    ProjectCopyWorld p;
    p.edit(c.edited);
    // The lookup succeeds even when the copy was deleted; the missing folder shows up in the
    // status, not as a failed lookup.
    auto found = find(p, "s1", p.project.string());
    ASSERT_TRUE(found);
    const auto library = folder_content_hash(found->library_folder);
    ASSERT_TRUE(library);
    EXPECT_EQ(copy_status_from_hashes(project_copy_hash(found->copy_folder),
                                      found->deployment.deployed_hash, *library),
              c.want);
  }
}

TEST(ProjectCopyTest, ACopyThatIsNoReadableFolderHasNoHash) {
  ProjectCopyWorld p;
  stdfs::remove_all(p.copy);
  // With a file at the path, project_copy_hash just reports no hash and drops the reason, while
  // folder_content_hash on the same path gives the error text.
  testing::write_file(p.copy, "a file now");
  EXPECT_FALSE(project_copy_hash(p.copy));
  auto hash = folder_content_hash(p.copy);
  ASSERT_FALSE(hash);
  EXPECT_EQ(hash.error().text, "技能路径不是目录: " + p.copy.string());
}

}  // namespace
}  // namespace velmor::deploy
