// The replaced-link resolution, the link repair and the mode switch through the headless host:
// a link deployed by the deploy command and then replaced, redirected or switched, with the
// journal rows, the stored resolution and the argument failures.
#include <gtest/gtest.h>

#include "commands/headless_library.h"
#include "db/db_test_support.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;

// Deploys one skill as an agent link and as a project copy, then damages or switches those targets
// and checks how the host puts them right. Each test changes the target by hand, sends a command
// through call() and compares the disk with the library folder. The journal is read as well, since
// completed and refused operations both leave rows while unreadable arguments leave none. The
// deployment ids taken during set-up tie the calls to those rows.
class LinkCommandsTest : public testing::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    HeadlessLibraryTest::SetUp();
    add_skill("s1", "demo");
    start_host();
    const json deployed = deploy("s1", {instance}, {project.string()});
    // Both deployments have to succeed before their ids are read. Index 0 is the agent link and
    // index 1 the project copy, in the order of the request.
    ASSERT_EQ(deployed["ok"][0]["success"], true) << deployed.dump();
    ASSERT_EQ(deployed["ok"][1]["success"], true) << deployed.dump();
    link_id = deployed["ok"][0]["deploymentId"];
    copy_id = deployed["ok"][1]["deploymentId"];
  }
  json call(const std::string& command, json args) {
    // Overwrites any skill id given by the caller, so a test that needs another skill must use
    // host->call directly.
    args["librarySkillId"] = "s1";
    return host->call(command, args);
  }
  // Leaves out the deploy rows that set-up has already written, so index 0 is the first operation
  // of the test itself.
  std::vector<std::string> journal() {
    return db::testing::rows(*connection,
                             "SELECT operation_type, phase, status, source_path, target_path, "
                             "last_error FROM library_operations WHERE operation_type != "
                             "'library_deploy' ORDER BY rowid");
  }
  // A snapshot taken of a link is a single entry with an empty name and the link's target, so
  // equality also proves that the path is no real folder.
  TreeSnapshot linked() const { return {{"", "link " + (library / "demo").string()}}; }

  std::string link_id;
  std::string copy_id;
  stdfs::path link = skills / "demo";
};

TEST_F(LinkCommandsTest, AReplacedLinkIsRebuiltWithTheFolderKeptBeside) {
  // The link has to go first, or writing below it would follow it and change the library's own
  // SKILL.md.
  stdfs::remove(link);
  write_file(link / "SKILL.md", "made by hand");
  const json answer =
      call("resolve_library_link_replaced", {{"deploymentId", link_id}, {"action", "keep_both"}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  // The kept folder's full name is not fixed, so it is found by its prefix. Exactly one match is
  // needed before kept[0] is read.
  const auto kept = names_with_prefix(skills, ".velmor-link-replaced-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(answer["ok"], (json{{"deploymentId", link_id},
                                {"targetPath", link.string()},
                                {"action", "keep_both"},
                                {"preservedPath", (skills / kept[0]).string()},
                                {"deploymentRemoved", false}}));
  EXPECT_EQ(snapshot_tree(link), linked());
  EXPECT_EQ(snapshot_tree(skills / kept[0] / "SKILL.md"),
            (TreeSnapshot{{"", "file 0644 made by hand"}}));
  // The stored resolution is parsed before comparing, so key order and spacing do not matter, but
  // its content must equal the answer.
  EXPECT_EQ(json::parse(sql("SELECT resolution_json FROM library_operations WHERE "
                            "operation_type = 'library_link_replaced_resolution'")),
            answer["ok"]);
  // In these rows the source path column holds the deployment id and the target path column holds
  // the chosen action, not folders.
  EXPECT_EQ(journal(), std::vector<std::string>{"library_link_replaced_resolution|"
                                                "database_committed|completed|" +
                                                link_id + "|keep_both|NULL"});
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(LinkCommandsTest, AForeignLinkIsRepairedOnlyWhenConfirmed) {
  const stdfs::path other = home.root() / "other";
  write_file(other / "SKILL.md", "other");
  stdfs::remove(link);
  testing::make_link(other, link);
  // Without confirmation a link to another folder is refused, and the refusal is journalled as a
  // failed repair.
  EXPECT_EQ(call("repair_library_skill_deployment",
                 {{"deploymentId", link_id}, {"confirmReplace", false}})["err"],
            "目标是外部链接，需确认后才能重建正确链接");
  const json repaired = call("repair_library_skill_deployment",
                             {{"deploymentId", link_id}, {"confirmReplace", true}});
  EXPECT_EQ(repaired["ok"]["success"], true) << repaired.dump();
  EXPECT_EQ(repaired["ok"]["targetInstanceId"], instance);
  EXPECT_EQ(snapshot_tree(link), linked());
  // Only the link was replaced; the folder it pointed to keeps its file.
  EXPECT_TRUE(stdfs::exists(other / "SKILL.md"));

  stdfs::remove(link);
  write_file(link / "SKILL.md", "a real folder");
  // Confirmation covers links only. A real folder in the link's place is refused even with
  // confirmReplace set, because its content would be lost.
  EXPECT_EQ(call("repair_library_skill_deployment",
                 {{"deploymentId", link_id}, {"confirmReplace", true}})["err"],
            "目标已被真实目录或文件替换，拒绝自动覆盖，请先确认处置");
  EXPECT_TRUE(stdfs::is_regular_file(link / "SKILL.md"));
  EXPECT_EQ(journal(),
            (std::vector<std::string>{
                "library_link_repair|failed|failed|" + link_id +
                    "|NULL|目标是外部链接，需确认后才能重建正确链接",
                "library_link_repair|database_committed|completed|" + link_id + "|NULL|NULL",
                "library_link_repair|failed|failed|" + link_id +
                    "|NULL|目标已被真实目录或文件替换，拒绝自动覆盖，请先确认处置"}));
}

TEST_F(LinkCommandsTest, SwitchesALinkToACopyAndBackButNeverAProjectCopyToALink) {
  const auto switch_to = [&](const std::string& id, const char* mode) {
    return call("switch_deployment_mode", {{"deploymentId", id}, {"mode", mode}});
  };
  const json same = switch_to(link_id, "symlink");
  // A successful switch answers with a null ok, so the key's presence is checked before its value.
  ASSERT_TRUE(same.contains("ok")) << same.dump();
  EXPECT_EQ(same["ok"], nullptr);
  EXPECT_EQ(switch_to(link_id, "copy")["ok"], nullptr);
  // The path is a real folder now: through a link the snapshot would be one link entry and could
  // not equal the library's files.
  EXPECT_EQ(snapshot_tree(link), snapshot_tree(library / "demo"));
  // Touches the copy alone, so it no longer matches the library and turning it into a link would
  // drop the edit.
  write_file(link / "SKILL.md", "edited copy");
  EXPECT_EQ(switch_to(link_id, "symlink")["err"], "目标副本与库内容不一致，无法转为链接，请先对齐");
  // The edited folder is removed first because the copy is made without an overwrite option and
  // would fail on existing files.
  stdfs::remove_all(link);
  stdfs::copy(library / "demo", link, stdfs::copy_options::recursive);
  EXPECT_EQ(switch_to(link_id, "symlink")["ok"], nullptr);
  EXPECT_EQ(snapshot_tree(link), linked());

  const stdfs::path copy = project / ".agents" / "skills" / "demo";
  const TreeSnapshot before = snapshot_tree(copy);
  // Joins the mode and the update time, so a refused switch that only touched the time would be
  // noticed too.
  const std::string row =
      sql("SELECT mode || updated_at FROM skill_deployments WHERE id = '" + copy_id + "'");
  const std::string refused = switch_to(copy_id, "symlink")["err"];
  // The refusal comes from a table constraint. Only its start is compared, and the full text is
  // used again for the journal row below.
  EXPECT_TRUE(refused.starts_with("CHECK constraint failed")) << refused;
  EXPECT_EQ(snapshot_tree(copy), before);
  EXPECT_EQ(sql("SELECT mode || updated_at FROM skill_deployments WHERE id = '" + copy_id + "'"),
            row);
  // No working folder or link with the program's prefix may remain beside the copy after the
  // refusal.
  EXPECT_TRUE(names_with_prefix(copy.parent_path(), ".velmor-").empty());
  // The first row belongs to the switch to the mode the link already had: it names symlink, while
  // the next switch asked for copy. So a switch that changes nothing is journalled as completed.
  EXPECT_EQ(journal()[0],
            "library_mode_switch|database_committed|completed|" + link_id + "|symlink|NULL");
  EXPECT_EQ(journal().back(),
            "library_mode_switch|failed|failed|" + copy_id + "|symlink|" + refused);
}

TEST_F(LinkCommandsTest, ArgumentFailuresWriteNoJournalRow) {
  // The id d belongs to no deployment, yet each answer is about the argument, so arguments are
  // read before the deployment is looked up. Variant names are case-sensitive: Keep_both is not
  // keep_both.
  struct Case {
    const char* command;
    json args;
    std::string want;
  } const cases[] = {
      {"repair_library_skill_deployment",
       {{"deploymentId", "d"}},
       "invalid args `confirmReplace` for command `repair_library_skill_deployment`: command "
       "repair_library_skill_deployment missing required key confirmReplace"},
      {"resolve_library_link_replaced",
       {{"deploymentId", "d"}, {"action", "Keep_both"}},
       "invalid args `action` for command `resolve_library_link_replaced`: unknown variant "
       "`Keep_both`, expected one of `keep_target`, `use_library`, `keep_both`"},
      {"switch_deployment_mode",
       {{"deploymentId", "d"}, {"mode", "link"}},
       "invalid args `mode` for command `switch_deployment_mode`: unknown variant `link`, "
       "expected `copy` or `symlink`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(call(c.command, c.args)["err"], c.want);
  }
  EXPECT_TRUE(journal().empty());
  // These arguments can be read, so the unknown skill is refused by the database instead. The
  // direct call is needed because call() would replace nope with s1.
  EXPECT_EQ(
      host->call("switch_deployment_mode",
                 {{"librarySkillId", "nope"}, {"deploymentId", link_id}, {"mode", "copy"}})["err"],
      "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace velmor
