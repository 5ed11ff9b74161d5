// Confirming claims: each check refuses with its own text and changes nothing; accepted
// decisions write the link, the refreshed row, the index claim and the audit event; decisions
// are independent, so a call succeeds in part.
#include "cloud/claims_confirm.h"

#include <gtest/gtest.h>

#include "cloud/claims_world.h"
#include "db/db_test_support.h"
#include "library_store/index_files.h"
#include "records/json.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::ClaimAction;
using records::CloudClaimConfirmation;
using records::CloudWorkspaceType;

// A set of folders that each lack one thing a decision needs, beside the healthy demo folder.
// Calls act for owner u1, so the links made in SetUp are that owner's own.
class ConfirmTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  void SetUp() override {
    add_skill(".spaces/ws/demo", testing::skill_md("1.0.0"));
    demo_hash = hash_of(".spaces/ws/demo");
    // Same folder name and content in another workspace, so a mix-up between the two can be told
    // only from the path.
    add_skill(".spaces/ws-2/demo", testing::skill_md("1.0.0"));
    // The row stays while its folder is deleted, which separates a missing row from a missing
    // folder.
    stdfs::remove_all(root() / add_path(".spaces/ws/gone"));
    link(add_skill(".spaces/ws/linked", testing::skill_md("1.0.0")), "u1", "cs-linked");
    // cs-taken is in use here, so a decision that wants it for demo must be refused.
    link(add_skill(".spaces/ws/holder"), "u1", "cs-taken");
    add_skill(".spaces/ws/bare");
    // SKILL.md is removed after the row was made; other.md remains, so the folder exists and is
    // not empty but cannot be read as a skill.
    stdfs::remove(root() / ".spaces/ws/bare/SKILL.md");
    velmor::testing::write_file(root() / ".spaces/ws/bare/other.md", "x");
  }
  std::string add_path(const std::string& rel_path) {
    add_skill(rel_path);
    return rel_path;
  }
  // An associate decision for the demo folder whose base is the cloud's newest version.
  CloudClaimConfirmation decision() const {
    // Every field is valid and base equals latest, with no version list given; such a decision is
    // accepted. Tests change the one or two fields they are about, so a refusal can be traced to
    // them.
    CloudClaimConfirmation d;
    d.rel_path = ".spaces/ws/demo";
    d.workspace_id = "ws";
    d.workspace_type = CloudWorkspaceType::Team;
    d.cloud_skill_id = "cs-1";
    d.cloud_slug = "demo";
    d.local_hash = demo_hash;
    d.latest_version_id = "v2";
    d.latest_version_no = "2.0.0";
    d.latest_hash = "h2";
    d.base_version_id = "v2";
    d.base_version_no = "2.0.0";
    d.base_hash = "h2";
    d.action = ClaimAction::Associate;
    return d;
  }
  Result<records::ClaimsResult> confirm(const std::vector<CloudClaimConfirmation>& decisions) {
    return apply_claim_confirmations(db(), root(), "u1", decisions);
  }
  std::string demo_hash;
};

TEST_F(ConfirmTest, EachCheckRefusesWithItsTextAndChangesNothing) {
  // Each case changes a decision that would otherwise pass, then names the exact text expected.
  // Empty want marks the one text that depends on the real library path and is put together in the
  // loop.
  struct Case {
    const char* name;
    std::function<void(CloudClaimConfirmation&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"path in another space", [](auto& d) { d.rel_path = ".spaces/ws-2/demo"; },
       "候选路径不属于该空间目录"},
      {"prefix is textual", [](auto& d) { d.workspace_id = "w"; }, "候选路径不属于该空间目录"},
      {"no row", [](auto& d) { d.rel_path = ".spaces/ws/none"; }, "库记录不存在"},
      {"folder deleted", [](auto& d) { d.rel_path = ".spaces/ws/gone"; }, "库实体已不存在"},
      {"slug differs in case", [](auto& d) { d.cloud_slug = "Demo"; },
       "云端技能 slug 与本地目录不一致"},
      {"folder without SKILL.md",
       [](auto& d) {
         // The slug is changed together with the path, or the slug check would refuse the decision
         // before the missing SKILL.md is noticed.
         d.rel_path = ".spaces/ws/bare";
         d.cloud_slug = "bare";
       },
       ""},  // filled below: the record builder's text
      {"content changed", [](auto& d) { d.local_hash = "stale"; },
       "本地内容已变化，请重新扫描后确认"},
      {"blank base version", [](auto& d) { d.base_version_id = "   "; },
       "云端技能或版本信息不完整"},
      {"ideographic blank cloud id", [](auto& d) { d.cloud_skill_id = "\u3000"; },
       "云端技能或版本信息不完整"},
      {"base not listed",
       [](auto& d) {
         // Base v1 now differs from latest v2 and no list is sent, so nothing confirms that v1
         // exists in the cloud.
         d.base_version_id = "v1";
         d.base_hash = "h1";
       },
       "基线版本不在云端版本列表中"},
      {"base listed with another hash",
       [](auto& d) {
         // The id v1 is listed, but with the hash "other" and not h1: id and hash have to match
         // together.
         d.base_version_id = "v1";
         d.base_hash = "h1";
         d.versions = {{"v1", {}, "other"}, {"v2", {}, "h2"}};
       },
       "基线版本不在云端版本列表中"},
      {"latest not listed",
       [](auto& d) {
         // Here the base is found but v2 is not. A list that is sent must hold the latest version
         // as well, although an empty list is accepted when base and latest are the same.
         d.base_version_id = "v1";
         d.base_hash = "h1";
         d.versions = {{"v1", {}, "h1"}};
       },
       "最新版本不在云端版本列表中"},
      {"cloud skill linked to another folder", [](auto& d) { d.cloud_skill_id = "cs-taken"; },
       "该云端技能已关联到其他本地实体"},
  };
  // Taken once before the loop: no case may change anything, so all cases compare with the same
  // state and a leak from one would also show in the next.
  const auto rows = all_rows();
  const auto tree = home_snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloudClaimConfirmation d = decision();
    c.change(d);
    auto result = confirm({d});
    // A refused decision is not a failed call; the refusal is reported inside the result, next to
    // the path it belongs to.
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_TRUE(result->claimed.empty());
    ASSERT_EQ(result->errors.size(), 1u);
    EXPECT_EQ(result->errors[0].rel_path, d.rel_path);
    const std::string want =
        c.want.empty() ? "库内技能实体缺少 SKILL.md: " + (real_root() / d.rel_path).string()
                       : c.want;
    EXPECT_EQ(result->errors[0].message, want);
    EXPECT_EQ(all_rows(), rows);
    EXPECT_EQ(home_snapshot(), tree);
  }
}

TEST_F(ConfirmTest, AnAcceptedDecisionLinksRefreshesIndexesAndAudits) {
  // The folder changed since its row was written; the decision was made for the new content.
  library::testing::write_skill_folder(root() / ".spaces/ws/demo", testing::skill_md("1.5.0"));
  CloudClaimConfirmation d = decision();
  // The hash must be taken after the rewrite. demo_hash from SetUp describes version 1.0.0 and
  // would be refused as changed content.
  d.local_hash = hash_of(".spaces/ws/demo");
  d.base_version_id = "v1";
  d.base_version_no = "1.5.0";
  d.base_hash = "h1";
  // The newest version comes first and the base second, so the base has to be found by searching
  // the list and not by taking its first entry.
  d.versions = {{"v2", "2.0.0", "h2"}, {"v1", "1.5.0", "h1"}};
  d.workspace_type = CloudWorkspaceType::Creator;
  d.listing = records::CloudSkillListing{"Demo Cloud", {}, {}, "2.0.0", {}};
  auto result = confirm({d});
  ASSERT_TRUE(result) << result.error().text;
  // The whole JSON is compared, so field names, their order and the empty lists are fixed too. The
  // claimed entry reports the base v1 with 1.5.0, not the latest v2.
  EXPECT_EQ(records::to_json(*result),
            R"({"claimed":[{"relPath":".spaces/ws/demo","slug":"demo","workspaceId":"ws",)"
            R"("cloudSkillId":"cs-1","versionId":"v1","versionNo":"1.5.0","matchKind":)"
            R"("confirmed"}],"createdRecords":0,"needsConfirmation":[],"conflicts":[],)"
            R"("cloudMissing":[],"skippedWorkspaces":[],"errors":[]})");
  // The skill shows the listing exactly, so its hash is recorded as synced.
  EXPECT_TRUE(links()[0].starts_with(".spaces/ws/demo|u1|cs-1|ws|creator|v1|h1|v2|h2|"));
  // A hash that is not NULL means the listing counts as synced; its value is left open here.
  EXPECT_FALSE(links()[0].ends_with("|NULL"));
  // The row still described version 1.0.0 before the call; accepting the decision brings hash and
  // title up to the folder.
  EXPECT_EQ(skill_column(".spaces/ws/demo", "content_hash"), d.local_hash);
  EXPECT_EQ(skill_column(".spaces/ws/demo", "title"), "Skill 1.5.0");
  EXPECT_EQ(skill_column(".spaces/ws/demo", "display_name"), "Demo Cloud");
  // The listing says 2.0.0, but the local content is the older base, so the base's own number is
  // shown.
  EXPECT_EQ(skill_column(".spaces/ws/demo", "display_version"), "1.5.0");
  EXPECT_EQ(audit().back(),
            "library_cloud_link_recovered|.spaces/ws/demo|{\"cloudSkillId\":\"cs-1\","
            "\"matchKind\":\"confirmed\",\"relPath\":\".spaces/ws/demo\",\"versionId\":\"v1\","
            "\"workspaceId\":\"ws\"}");
  // The claim is read back from the index files, which shows that they received the same link as
  // the database.
  const auto claim = library_store::find_index_claim(root(), ".spaces/ws/demo", "u1");
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->workspace_type, CloudWorkspaceType::Creator);
  EXPECT_EQ(claim->base_version + "|" + claim->latest_cloud_version, "v1|v2");
}

TEST_F(ConfirmTest, DecisionsSucceedInPartAndInOrder) {
  CloudClaimConfirmation refused = decision();
  refused.rel_path = ".spaces/ws/none";
  CloudClaimConfirmation deferred = decision();
  // This path would be refused if it were checked. No error for it appears below, so a deferred
  // decision is passed over before the path check.
  deferred.rel_path = "outside";
  deferred.action = ClaimAction::Defer;
  CloudClaimConfirmation second_folder = decision();
  second_folder.rel_path = ".spaces/ws-2/demo";
  second_folder.workspace_id = "ws-2";
  // The linked folder already belongs to cs-linked while this decision says cs-1. It is skipped
  // without an error and keeps its old link.
  CloudClaimConfirmation already = decision();
  already.rel_path = ".spaces/ws/linked";
  already.cloud_slug = "linked";
  already.local_hash = hash_of(".spaces/ws/linked");
  // The first takes cs-1; the same cloud skill for a second folder is then linked elsewhere; the
  // demo folder once more is already attributed and passes silently.
  auto result = confirm({refused, deferred, decision(), second_folder, already, decision()});
  ASSERT_TRUE(result) << result.error().text;
  // Of six decisions one is claimed and two are refused. The deferred one, the already linked
  // folder and the repeated demo decision leave no trace in the result.
  ASSERT_EQ(result->claimed.size(), 1u);
  EXPECT_EQ(result->claimed[0].rel_path, ".spaces/ws/demo");
  // Errors keep the order of the decisions: first the folder without a row, then the second
  // folder, which lost cs-1 to demo.
  ASSERT_EQ(result->errors.size(), 2u);
  EXPECT_EQ(result->errors[0].message, "库记录不存在");
  EXPECT_EQ(result->errors[1].rel_path, ".spaces/ws-2/demo");
  EXPECT_EQ(result->errors[1].message, "该云端技能已关联到其他本地实体");
  EXPECT_EQ(links().size(), 3u) << "demo, linked, holder";

  auto none = confirm({});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->claimed.empty() && none->errors.empty());
}

TEST_F(ConfirmTest, IndexAndWriteFailures) {
  // The index folder cannot be made: the decision is still claimed.
  velmor::testing::write_file(root() / ".velmor-index", "not a folder");
  auto claimed = confirm({decision()});
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->claimed.size(), 1u);
  EXPECT_TRUE(claimed->errors.empty());

  // A failing attribution write rolls the refreshed row back too.
  library::testing::write_skill_folder(root() / ".spaces/ws-2/demo", testing::skill_md("3.0.0"));
  // Links to cs-2 are made to fail. Since the folder was just changed, the row refresh comes with
  // something to write before the link is refused, which is what the rollback has to undo.
  refuse_links_to("cs-2");
  CloudClaimConfirmation d = decision();
  d.rel_path = ".spaces/ws-2/demo";
  d.workspace_id = "ws-2";
  d.cloud_skill_id = "cs-2";
  // Taken after the rewrite, or the decision would be refused for changed content and never reach
  // the write.
  d.local_hash = hash_of(".spaces/ws-2/demo");
  const auto rows = all_rows();
  auto refused = confirm({d});
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->errors.size(), 1u);
  EXPECT_EQ(refused->errors[0].message, "写入归属指针失败: refused by test");
  // The row must still describe the old content: a refreshed row without its link would be half a
  // decision.
  EXPECT_EQ(all_rows(), rows);

  // Without the library folder no decision can be judged, so here the call itself fails and
  // returns no list of errors.
  stdfs::rename(root(), home() / "moved");
  auto unavailable = confirm({decision()});
  ASSERT_FALSE(unavailable);
  EXPECT_TRUE(unavailable.error().text.starts_with("库目录不可用: "));
}

}  // namespace
}  // namespace velmor::cloud
