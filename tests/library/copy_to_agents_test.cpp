// Copying a skill folder into agent tools on a fake home: what is copied from where, the
// per-instance errors, when the whole call fails, and a fault at any call leaving no half copy.
#include "library/copy_to_agents.h"

#include <gtest/gtest.h>

#include "agents/fake_programs.h"
#include "base/io_error.h"
#include "scan/scan_fixture.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::FaultyFileOps;
using testing::make_link;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;
using testing::write_skill;
using Texts = std::vector<std::string>;

// Copies between real folders in a temporary home, where the agent tools are known by their
// folders and an empty PATH keeps programs of the test machine from being found through it. Tests
// call copy with a source and instance ids, then compare the returned paths and errors, in the
// order of the ids, with what the skills folders hold. Fault tests pass their own FileOps to make
// a chosen call fail.
class CopyToAgentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(home / ".claude" / "skills");
    stdfs::create_directories(home / ".gemini" / "skills");
    stdfs::create_directories(home / ".codex");  // an instance without a skill folder
    write_skill(source, "---\nname: pdf\n---\n");
    // A file in a subfolder, so the copy has to descend and not just take the top level.
    write_file(source / "scripts" / "run.sh", "#!/bin/sh\n", 0755);
    // The target is not created, so this link dangles. A copy must leave it out, and
    // expected_copy() removes it from the snapshot for that reason.
    make_link(base / "elsewhere", source / "outside-link");
  }

  Result<records::CopyToAgentsResult> copy(const stdfs::path& from, const Texts& ids,
                                           platform::FileOps& ops = platform::system_file_ops()) {
    return copy_skill_to_agents(from, ids, testing::fake_context(home, {{"PATH", ""}}), ops);
  }
  // Builds an instance id as the tool name, a colon and the tool's absolute folder, for example
  // "codex:" followed by the path of .codex in the fake home.
  std::string id(std::string_view tool, std::string_view folder) const {
    return std::string(tool) + ":" + (home / folder).string();
  }
  // The copy a skills folder should hold: the source's folders and regular files, no links.
  TreeSnapshot expected_copy() const {
    TreeSnapshot tree = snapshot_tree(source);
    tree.erase("outside-link");
    return tree;
  }

  TempDir dir;
  // Resolved once here, because the expected texts are compared with paths that have been
  // resolved; a temporary directory behind a link would otherwise never match.
  stdfs::path base = stdfs::canonical(dir.path());
  stdfs::path home = base / "home";
  stdfs::path source = base / "work" / "pdf-skill";
  // id() reads home, so these three must stay declared after it: members are initialised in order
  // of declaration.
  std::string claude = id("claude-code", ".claude");
  std::string gemini = id("gemini-cli", ".gemini");
  std::string codex = id("codex", ".codex");
};

TEST_F(CopyToAgentsTest, CopiesALinkedSourceFromItsTargetIntoEachInstance) {
  make_link(source, base / "link-to-skill");
  // Gemini is named first on purpose: the copied list must follow the order of the ids given.
  auto result = copy(base / "link-to-skill", {gemini, claude});
  ASSERT_TRUE(result) << result.error().text;
  // The new folder is named after the link's target, "pdf-skill", not after "link-to-skill".
  const stdfs::path into_gemini = home / ".gemini" / "skills" / "pdf-skill";
  const stdfs::path into_claude = home / ".claude" / "skills" / "pdf-skill";
  EXPECT_EQ(result->copied, (Texts{into_gemini.string(), into_claude.string()}));
  EXPECT_EQ(result->errors, Texts{});
  EXPECT_EQ(snapshot_tree(into_gemini), expected_copy());
  EXPECT_EQ(snapshot_tree(into_claude), expected_copy());
  // No hidden working folder is left beside the finished copy.
  EXPECT_TRUE(testing::names_with_prefix(home / ".claude" / "skills", ".velmor-").empty());
}

TEST_F(CopyToAgentsTest, EachInstanceThatCannotBeCopiedToGetsItsError) {
  const stdfs::path taken = home / ".gemini" / "skills" / "pdf-skill";
  make_link(base / "nowhere", taken);  // a dangling link occupies the place too
  const stdfs::path into_claude = home / ".claude" / "skills" / "pdf-skill";
  // One id for each outcome: unknown, without a skills folder, copied, name taken. Claude comes a
  // second time and then meets the copy made by its first turn, so a repeated id ends as an error
  // and not as a second copy.
  auto result = copy(source, {"nobody:here", codex, claude, gemini, claude});
  // One successful copy is enough for the call to succeed; the failures are then reported in the
  // errors list.
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->copied, Texts{into_claude.string()});
  EXPECT_EQ(result->errors, (Texts{"智能体未检测到: nobody:here", "智能体缺少技能目录: " + codex,
                                   "目标已存在同名技能: " + taken.string(),
                                   "目标已存在同名技能: " + into_claude.string()}));
  EXPECT_TRUE(stdfs::is_symlink(taken));
}

TEST_F(CopyToAgentsTest, NoCopyAtAllFailsWithEveryErrorAndNoInstanceIsNoFailure) {
  // A plain file of the same name blocks the place just as a folder does.
  write_file(home / ".claude" / "skills" / "pdf-skill", "a file");
  auto failed = copy(source, {"a", claude, "b"});
  ASSERT_FALSE(failed);
  // With nothing copied, the errors of the instances become one text, joined by the full-width
  // semicolon in the order of the ids.
  EXPECT_EQ(failed.error().text, "智能体未检测到: a；目标已存在同名技能: " +
                                     (home / ".claude" / "skills" / "pdf-skill").string() +
                                     "；智能体未检测到: b");

  // Without ids there are no copies but no errors either, so an empty copied list alone does not
  // make the call fail.
  auto nothing = copy(source, {});
  ASSERT_TRUE(nothing) << nothing.error().text;
  EXPECT_EQ(nothing->copied, Texts{});
  EXPECT_EQ(nothing->errors, Texts{});
}

TEST_F(CopyToAgentsTest, ASourceThatIsNoSkillFolderIsRefusedBeforeAnything) {
  write_file(base / "no-skill" / "notes.md", "x");
  // A SKILL.md that is a folder does not make its parent a skill.
  stdfs::create_directories(base / "skill-md-folder" / "SKILL.md");
  write_file(base / "a-file", "x");
  make_link(base / "no-skill", base / "link-to-no-skill");
  // The snapshot covers base, which holds both the sources and the fake home, so a copy begun
  // before the source check would show up.
  const TreeSnapshot before = snapshot_tree(base);
  for (const char* name : {"no-skill", "skill-md-folder", "a-file", "link-to-no-skill"}) {
    SCOPED_TRACE(name);
    auto result = copy(base / name, {claude});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "复制源必须是含 SKILL.md 的普通技能目录");
  }
  // A source that is absent gets another message, with the path and the system's reason, than one
  // that exists but is no skill.
  auto missing = copy(base / "missing", {claude});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "无法读取技能目录 " + (base / "missing").string() + ": " + io_error_text(ENOENT));
  EXPECT_EQ(snapshot_tree(base), before);
}

TEST_F(CopyToAgentsTest, AnAgentFolderInsideTheSourceIsRefusedForThatInstance) {
  // Turns the agent's own folder into a skill. Its skills folder then lies inside the source, and
  // a copy to .claude/skills/.claude would keep copying itself.
  write_skill(home / ".claude");
  auto result = copy(home / ".claude", {claude, gemini});
  ASSERT_TRUE(result) << result.error().text;
  // Gemini's folder lies outside the source, so the same call still serves it.
  EXPECT_EQ(result->copied, Texts{(home / ".gemini" / "skills" / ".claude").string()});
  const std::string target = (home / ".claude" / "skills" / ".claude").string();
  EXPECT_EQ(result->errors, Texts{"目标 " + target + " 位于源 " + (home / ".claude").string() +
                                  " 内部，拒绝操作以避免无限递归"});
  EXPECT_FALSE(stdfs::exists(target));
}

TEST_F(CopyToAgentsTest, ASkillFolderThatNoLongerResolvesIsReported) {
  FaultyFileOps ops;
  const stdfs::path skills = home / ".claude" / "skills";
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    // The folder exists, so the instance is detected as usual; only resolving its path fails.
    // Gemini's folder is not affected, which is why the call as a whole succeeds.
    if (call.op == "canonical" && call.path == skills) return ENOENT;
    return std::nullopt;
  });
  auto result = copy(source, {claude, gemini}, ops);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->errors,
            Texts{"无法解析技能目录 " + skills.string() + ": " + io_error_text(ENOENT)});
}

// The source checked at the start may be gone by the time it is copied (moved by another
// program): the failure names the copy, not just the OS cause.
TEST_F(CopyToAgentsTest, ASourceThatVanishesDuringTheCopyIsNamedWithItsTarget) {
  const stdfs::path skills = home / ".claude" / "skills";
  // Tried for the top folder and for one below it, since the second is listed only after part of
  // the copy may have been made.
  for (const stdfs::path& vanished : {source, source / "scripts"}) {
    SCOPED_TRACE(vanished.string());
    FaultyFileOps ops;
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (call.op == "list_dir" && call.path == vanished) return ENOENT;
      return std::nullopt;
    });
    auto result = copy(source, {claude}, ops);
    ASSERT_FALSE(result);
    // The message names the skill folder and the full target even when it was the scripts
    // subfolder that could not be listed.
    EXPECT_EQ(result.error().text, "无法将技能目录 " + source.string() + " 复制到 " +
                                       (skills / "pdf-skill").string() + ": " +
                                       io_error_text(ENOENT));
    // Neither a partial copy nor a working folder remains.
    EXPECT_TRUE(stdfs::is_empty(skills));
  }
}

TEST_F(CopyToAgentsTest, AFaultAtAnyCallLeavesTheCopyWholeOrAbsent) {
  testing::sweep_faults([&](FaultyFileOps& ops) {
    const stdfs::path skills = home / ".claude" / "skills";
    // The skills folder is made anew for each run: a copy left by an earlier run would occupy the
    // name, and the next run would be refused before reaching its fault.
    stdfs::remove_all(skills);
    stdfs::create_directories(skills);
    const TreeSnapshot empty = snapshot_tree(skills);
    auto result = copy(source, {claude}, ops);
    // A fault need not make the copy fail. If success is reported the copy must be complete, and
    // otherwise the skills folder must be as empty as before.
    if (result) {
      EXPECT_EQ(snapshot_tree(skills / "pdf-skill"), expected_copy());
      EXPECT_EQ(result->copied, Texts{(skills / "pdf-skill").string()});
    } else {
      EXPECT_EQ(snapshot_tree(skills), empty) << result.error().text;
    }
  });
}

}  // namespace
}  // namespace velmor::library
