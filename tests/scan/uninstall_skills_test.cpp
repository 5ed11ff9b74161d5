// Uninstalling scanned skills on a fixture tree: the refusals that touch nothing, what goes and
// what stays on success, the roll-back when staging fails, and a fault at any single call.
#include "scan/uninstall_skills.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "base/io_error.h"
#include "db/db_test_support.h"
#include "library/orphaned_backups.h"
#include "scan/scan_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::scan {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;
using testing::write_skill;
using Texts = std::vector<std::string>;

// An agent's skill folder with a skill, a skill alone in a subfolder, a link to a skill kept
// elsewhere, a plain file and a folder without SKILL.md; and a project with one skill.
class UninstallSkillsTest : public ::testing::Test {
 protected:
  // The last scan also lists entries that are no skills and one that does not exist, so that
  // refusal tests get past the check against the scan and reach the checks on disk. The fault
  // sweep calls this again by hand and must clear last_scan first, because the paths are appended.
  void SetUp() override {
    write_skill(skills / "alpha");
    write_file(skills / "alpha" / "refs" / "r.md", "ref");
    write_skill(skills / "group" / "beta");
    write_skill(base / "elsewhere" / "kept");
    make_link(base / "elsewhere" / "kept", skills / "linked");
    // A link without a target can still be uninstalled, since only the link itself has to go.
    make_link(base / "nowhere", skills / "dangling");
    write_file(skills / "plain-file", "x");
    write_file(skills / "no-skill-md" / "notes.md", "x");
    write_skill(base / "project" / ".claude" / "skills" / "gamma");
    write_file(base / "project" / "README.md", "x");
    for (const char* name :
         {"alpha", "group/beta", "linked", "dangling", "plain-file", "no-skill-md", "gone"}) {
      last_scan.push_back(at(name));
    }
    last_scan.push_back((base / "project" / ".claude" / "skills" / "gamma").string());
    // Only the agent's folder is a root. The project's skill is in the last scan but lies below
    // none of the roots.
    roots = {skills.string()};
  }

  // Gives the exact text stored in last_scan. Requests are matched as text, so another letter case
  // or a trailing slash makes a different path.
  std::string at(std::string_view name) const { return (skills / name).string(); }

  // Takes the file operations as a parameter, so that a test can make a chosen call fail; the
  // overload below uses the real ones.
  Result<Texts> uninstall(const Texts& paths, platform::FileOps& ops) {
    return uninstall_skill_dirs(paths, last_scan, roots, ops);
  }
  Result<Texts> uninstall(const Texts& paths) {
    return uninstall(paths, platform::system_file_ops());
  }

  // The tree after uninstalling `removed` (relative to the base folder) and the folders left
  // empty by it.
  TreeSnapshot without(TreeSnapshot tree, const Texts& removed) const {
    std::erase_if(tree, [&](const auto& entry) {
      return std::any_of(removed.begin(), removed.end(), [&](const std::string& gone) {
        // The added slash limits the match to what lies inside the folder: removing "skills/a"
        // must not take "skills/alpha" with it.
        return entry.first == gone || entry.first.starts_with(gone + "/");
      });
    });
    return tree;
  }

  // Declared before base and skills, which are initialised from it in that order.
  TempDir dir;
  // Resolved once here, so that the paths built from it contain no links above the fixture tree.
  stdfs::path base = stdfs::canonical(dir.path());
  stdfs::path skills = base / "agent" / "skills";
  Texts last_scan;
  Texts roots;
};

// Several requests put the valid "alpha" before the bad path. The unchanged tree then shows that
// one refused path also keeps the good ones in the same request from being removed.
TEST_F(UninstallSkillsTest, RefusalsNameThePathAndTouchNothing) {
  const TreeSnapshot before = snapshot_tree(base);
  struct Case {
    const char* name;
    Texts paths;
    std::string want;
  } const cases[] = {
      {"no path", {}, "没有可删除的技能目录"},
      {"the same path twice",
       {at("alpha"), at("linked"), at("alpha")},
       "卸载路径重复：" + at("alpha")},
      {"a trailing separator",
       {at("alpha") + "/"},
       "路径不在最近扫描结果中，拒绝删除：" + at("alpha") + "/"},
      {"another letter case", {at("Alpha")}, "路径不在最近扫描结果中，拒绝删除：" + at("Alpha")},
      {"outside the last scan",
       {at("alpha"), (base / "elsewhere" / "kept").string()},
       "路径不在最近扫描结果中，拒绝删除：" + (base / "elsewhere" / "kept").string()},
      {"a path through a link",
       {at("linked/SKILL.md")},
       "路径不在最近扫描结果中，拒绝删除：" + at("linked/SKILL.md")},
      {"no longer there", {at("alpha"), at("gone")}, "技能目录不存在：" + at("gone")},
      {"a plain file", {at("plain-file")}, "卸载目标不是普通技能目录：" + at("plain-file")},
      {"a folder that is no skill",
       {at("alpha"), at("no-skill-md")},
       "卸载目标不是普通技能目录：" + at("no-skill-md")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = uninstall(c.paths);
    ASSERT_FALSE(result) << "succeeded";
    EXPECT_EQ(result.error().text, c.want);
    // The snapshot was taken once before the loop, so every case also depends on the earlier ones
    // having left the tree alone.
    EXPECT_EQ(snapshot_tree(base), before);
  }
}

TEST_F(UninstallSkillsTest, RemovesFoldersAndLinksAndTheFoldersTheyLeftEmpty) {
  const TreeSnapshot before = snapshot_tree(base);
  // Mixes the two kinds of target: real folders, and links with and without a target. The order
  // differs from that of the scan, and the result must repeat the order of the request.
  const Texts paths = {at("linked"), at("group/beta"), at("alpha"), at("dangling")};
  auto result = uninstall(paths);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(*result, paths);
  // The link's target stays; the emptied "group" goes, the agent's skill folder stays.
  EXPECT_EQ(snapshot_tree(base), without(before, {"agent/skills/linked", "agent/skills/group",
                                                  "agent/skills/alpha", "agent/skills/dangling"}));
  // Nothing may be left under a staging name once the uninstall has succeeded.
  EXPECT_TRUE(names_with_prefix(skills, ".velmor-").empty());
}

// With no root to stop at, the clean-up climbs from "gamma" through "skills" and ".claude", each
// left empty by the step before. It ends at "project", which still holds README.md.
TEST_F(UninstallSkillsTest, WithoutARootEmptiedFoldersGoUpToTheFirstThatIsNotEmpty) {
  const TreeSnapshot before = snapshot_tree(base);
  roots.clear();
  const std::string gamma = (base / "project" / ".claude" / "skills" / "gamma").string();
  ASSERT_TRUE(uninstall({gamma}));
  EXPECT_EQ(snapshot_tree(base), without(before, {"project/.claude"}));
}

// Permission errors are answered with the advice to close the program using the skill, without a
// path. Other errors name the skill and give the system's error text.
TEST_F(UninstallSkillsTest, AStagingRefusalPutsBackWhatWasStaged) {
  const TreeSnapshot before = snapshot_tree(base);
  struct Case {
    int error;
    std::string want;
  } const cases[] = {
      {EACCES, "请先关闭正在使用该技能的 IDE 再卸载"},
      {EPERM, "请先关闭正在使用该技能的 IDE 再卸载"},
      {EBUSY, "无法暂存待卸载技能目录 " + at("group/beta") + ": " + io_error_text(EBUSY)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FaultyFileOps ops;
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      // The failing path is the last of the three, so "alpha" and "linked" are already moved aside
      // and the roll-back has to bring back both a folder and a link.
      if (call.op == "rename_noreplace" && call.path == at("group/beta")) return c.error;
      return std::nullopt;
    });
    auto result = uninstall({at("alpha"), at("linked"), at("group/beta")}, ops);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.want);
    // A full snapshot also shows that no hidden staging name is left behind by the roll-back.
    EXPECT_EQ(snapshot_tree(base), before);
  }
}

TEST_F(UninstallSkillsTest, ARestoreThatFindsItsPlaceTakenSaysSoAndKeepsTheHiddenCopy) {
  FaultyFileOps ops;
  ops.before_each([&](const testing::FileCall& call) {
    if (call.op == "rename_noreplace" && call.path == at("linked")) {
      // Runs just before the move of "linked" fails. By then "alpha" has been moved aside, so its
      // old place is free and can be taken before the roll-back wants it again.
      stdfs::create_directory(skills / "alpha");  // something new where alpha was
    }
  });
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename_noreplace" && call.path == at("linked")) return EIO;
    return std::nullopt;
  });
  auto result = uninstall({at("alpha"), at("linked")}, ops);
  ASSERT_FALSE(result);
  // The failed roll-back is what the caller is told, in place of the EIO that started it, because
  // "alpha" is not where it was.
  EXPECT_EQ(result.error().text, "卸载回滚未完整恢复：原路径已被占用：" + at("alpha"));
  const Texts hidden = names_with_prefix(skills, ".velmor-uninstall-");
  ASSERT_EQ(hidden.size(), 1u);
  // The nested file shows that the hidden folder is the original skill and not the new empty one.
  EXPECT_TRUE(stdfs::exists(skills / hidden[0] / "refs" / "r.md"));
  // The move of "linked" is the one that failed, so the link never left its place.
  EXPECT_TRUE(stdfs::is_symlink(skills / "linked"));
}

TEST_F(UninstallSkillsTest, AStagedSkillThatCannotBeDeletedIsLoggedAndLeftHidden) {
  db::testing::LogRecorder log("velmor_lib::commands::skills");
  FaultyFileOps ops;
  // Only the final deletion fails. The skill has already left its place by then, so the uninstall
  // counts as done and the leftover goes to the log.
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "remove_tree") return EBUSY;
    return std::nullopt;
  });
  auto result = uninstall({at("alpha")}, ops);
  ASSERT_TRUE(result) << result.error().text;
  const Texts hidden = names_with_prefix(skills, ".velmor-uninstall-");
  ASSERT_EQ(hidden.size(), 1u);
  // The form of a random UUID: the third group starts with the version digit 4, the fourth with
  // one of 8, 9, a or b.
  const std::string uuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
  EXPECT_TRUE(std::regex_match(hidden[0], std::regex("\\.velmor-uninstall-" + uuid)));
  // Too short to name a former folder: start-up leaves it alone.
  EXPECT_EQ(backup_folder_name(hidden[0], kUninstallBackup), std::nullopt);
  EXPECT_FALSE(stdfs::exists(skills / "alpha"));
  EXPECT_EQ(log.messages(),
            Texts{"卸载暂存目录清理失败，将保留待后续清理: " + (skills / hidden[0]).string() +
                  " (" + io_error_text(EBUSY) + ")"});
}

// The outcome must be one of two: an error with the tree exactly as before, or success with the
// requested skills gone from their places. A fault never leaves a state in between.
TEST_F(UninstallSkillsTest, AFaultAtAnyCallLosesNothing) {
  testing::sweep_faults([&](FaultyFileOps& ops) {
    // Each run gets a tree of its own, because an earlier run may have removed the skills. The
    // fixture's members are pointed at it before SetUp fills it.
    TempDir fresh;
    base = stdfs::canonical(fresh.path());
    skills = base / "agent" / "skills";
    last_scan.clear();
    SetUp();
    const TreeSnapshot before = snapshot_tree(base);
    const Texts paths = {at("alpha"), at("linked"), at("group/beta")};
    auto result = uninstall(paths, ops);
    TreeSnapshot after = snapshot_tree(base);
    if (!result) {
      EXPECT_EQ(after, before) << result.error().text;
      return;
    }
    EXPECT_EQ(*result, paths);
    // A staged entry that could not be deleted keeps its hidden name; an emptied folder whose
    // removal failed stays.
    std::erase_if(after, [](const auto& entry) {
      return entry.first.find(".velmor-uninstall-") != std::string::npos ||
             entry.first == "agent/skills/group";
    });
    EXPECT_EQ(after,
              without(before, {"agent/skills/alpha", "agent/skills/linked", "agent/skills/group"}));
  });
}

}  // namespace
}  // namespace velmor::scan
