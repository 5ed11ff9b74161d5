// Snapshots of a library skill into a workspace: which source is taken, the texts of a missing or
// unknown source and of an unusable workspace id, and nothing written on a refusal.
#include "cloud/workspace_snapshot.h"

#include <gtest/gtest.h>

#include "cloud/claims_world.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// Two skills in the "me" space are linked to different owners, so a source can be given as a
// library id or as an owner with a cloud skill id. The refusal table compares error text, database
// rows and files around each call. The other test takes a snapshot by either route, checks where
// it lands and repeats the second to see it reused.
class WorkspaceSnapshotTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  void SetUp() override {
    personal = add_skill(".spaces/me/notes", testing::skill_md("1.0.0"));
    other = add_skill(".spaces/me/other", testing::skill_md("2.0.0"));
    link(personal, "u1", "cs-notes", "me");
    link(other, "u2", "cs-other", "me");
  }
  std::string personal;
  std::string other;
};

TEST_F(WorkspaceSnapshotTest, RefusalsNameTheMissingSourceAndWriteNothing) {
  struct Case {
    const char* name;
    SnapshotSource source;
    const char* workspace;
    std::string want;
  };
  const std::string missing =
      "缺少来源实体标识：library_skill_id 或 owner_user_id + cloud_skill_id 至少其一";
  // "cs-other" does exist but is linked to u2, so asking for it as u1 has to fail. The empty
  // library id comes with a valid owner pair, and still no fallback to that pair is expected.
  const std::vector<Case> cases = {
      {"nothing but the workspace", {}, "team", missing},
      {"owner without cloud skill", {std::nullopt, "u1", std::nullopt}, "team", missing},
      {"cloud skill without owner", {std::nullopt, std::nullopt, "cs-notes"}, "team", missing},
      {"another owner's cloud skill", {std::nullopt, "u1", "cs-other"}, "team",
       "来源库实体不存在：当前账号没有该云端技能的归属记录"},
      {"empty library skill id", {"", "u1", "cs-notes"}, "team", "来源库实体不存在"},
      {"empty workspace id", {std::nullopt, "u1", "cs-notes"}, "", "目标空间标识不能为空"},
      {"workspace id not one segment", {personal, {}, {}}, "../x", "非法 workspace_id: ../x"},
      {"workspace id with a slash", {personal, {}, {}}, "a/b", "非法 workspace_id: a/b"},
  };
  // Taken once before the loop, so a write left by one case fails that case and those after it.
  const auto rows = all_rows();
  const auto tree = home_snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto published = snapshot_library_skill_to_workspace(env(), c.source, c.workspace);
    ASSERT_FALSE(published);
    EXPECT_EQ(published.error().text, c.want);
    EXPECT_EQ(all_rows(), rows);
    EXPECT_EQ(home_snapshot(), tree);
  }
}

TEST_F(WorkspaceSnapshotTest, TheLibrarySkillIdWinsOverTheOwnersLink) {
  // The id names `other` while the pair leads to `personal`, so the folder name in the result
  // tells which of them was used.
  auto published =
      snapshot_library_skill_to_workspace(env(), {other, "u1", "cs-notes"}, "team");
  ASSERT_TRUE(published) << published.error().text;
  EXPECT_EQ(published->rel_path, ".spaces/team/other");
  EXPECT_EQ(published->content_hash, hash_of(".spaces/me/other"));
  EXPECT_FALSE(published->reused);

  auto linked = snapshot_library_skill_to_workspace(env(), {std::nullopt, "u1", "cs-notes"}, "team");
  ASSERT_TRUE(linked) << linked.error().text;
  EXPECT_EQ(linked->rel_path, ".spaces/team/notes");
  EXPECT_EQ(linked->library_path, (real_root() / ".spaces/team/notes").string());
  EXPECT_TRUE(stdfs::is_regular_file(root() / ".spaces/team/notes/SKILL.md"));
  // The identical call must find the copy made just before and return its id.
  auto again = snapshot_library_skill_to_workspace(env(), {std::nullopt, "u1", "cs-notes"}, "team");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->reused);
  EXPECT_EQ(again->library_skill_id, linked->library_skill_id);
}

}  // namespace
}  // namespace velmor::cloud
