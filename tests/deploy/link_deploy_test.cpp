// Link deployments: what each policy may replace at the target, overlap refusals before anything
// is touched, the symlink / junction / copy chain with its fallback reason and failure text, and
// a target that is either the new deployment or exactly the old one after a fault anywhere.
#include "deploy/link_deploy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <system_error>

#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/scripted_link_ops.h"
#include "support/tree_snapshot.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;
using testing::FaultyFileOps;
using testing::make_link;
using testing::names_with_prefix;
using testing::ScriptedLinkOps;
using testing::snapshot_tree;
using testing::TempDir;
using testing::TreeSnapshot;
using testing::write_file;

// Refusal texts are compared whole, so rewording one in the deployment code fails these tests.
// They sort by occupant: a link leading elsewhere, a real folder, a real file.
constexpr std::string_view kForeign = "目标是外部链接，部署记录未授权替换";
constexpr std::string_view kRealDir = "目标是真实目录，无法证明属于本应用，拒绝覆盖";
constexpr std::string_view kRealFile = "目标是真实文件，本应用从不部署裸文件，拒绝操作";

// Expected messages take the system's own wording at run time, so the tests don't depend on how a
// given C library phrases EPERM or EEXIST.
std::string os_text(int error) { return std::strerror(error); }

// The order matters: the refusal columns in EachPolicyReplacesOnlyWhatItMay are matched to these
// entries by index. Adding or moving a policy means changing those rows and the loop bound of 5.
const ReplacePolicy kAllPolicies[] = {ReplacePolicy::ExistingCopy, ReplacePolicy::ExistingLink,
                                      ReplacePolicy::NoRecord, ReplacePolicy::Adoption,
                                      ReplacePolicy::ConfirmedOverwrite};

// Used for trace output only. The switch has no default, so compilers that warn about unhandled
// enumerators can point out a policy added later.
const char* policy_name(ReplacePolicy p) {
  switch (p) {
    case ReplacePolicy::ExistingCopy:
      return "ExistingCopy";
    case ReplacePolicy::ExistingLink:
      return "ExistingLink";
    case ReplacePolicy::NoRecord:
      return "NoRecord";
    case ReplacePolicy::Adoption:
      return "Adoption";
    case ReplacePolicy::ConfirmedOverwrite:
      return "ConfirmedOverwrite";
  }
  return "";
}

// What the fixture puts at the target before the deployment runs.
enum class Occupant { Nothing, OwnLink, ForeignLink, RealDir, RealFile };

// A library folder, an unrelated folder and an agent's skills folder under one temporary
// directory, with the chosen occupant already at the target. The snapshots taken at the end of
// construction are the baseline for every "nothing changed" check, so a test that edits these
// trees afterwards has to take its own.
struct DeployFixture {
  explicit DeployFixture(Occupant occupant = Occupant::Nothing) {
    write_file(source / "SKILL.md", "# skill");
    // The executable bit is deliberate: copy_tree expects 0755 here and 0644 on SKILL.md, so a
    // fallback copy that loses permissions fails.
    write_file(source / "scripts" / "run.sh", "#!/bin/sh", 0755);
    write_file(foreign / "SKILL.md", "someone else's");
    stdfs::create_directories(folder);
    switch (occupant) {
      case Occupant::Nothing:
        break;
      case Occupant::OwnLink:
        make_link(source, target);
        break;
      case Occupant::ForeignLink:
        make_link(foreign, target);
        break;
      case Occupant::RealDir:
        write_file(target / "SKILL.md", "old copy");
        // A link inside the old folder leads to the foreign tree. If removing or moving the old
        // folder followed links, the foreign files would suffer and expect_sources_untouched would
        // show it.
        make_link(foreign, target / "inner-link");
        break;
      case Occupant::RealFile:
        write_file(target, "a plain file");
        break;
    }
    // Taken after the occupant is in place, so old_target is the exact state a failed deployment
    // has to bring back.
    old_target = snapshot_tree(target);
    source_tree = snapshot_tree(source);
    foreign_tree = snapshot_tree(foreign);
  }
  // Link calls go through the scripted ops and file calls through ops, so a test can make links
  // fail and file operations fail independently of each other.
  Result<LinkDeploymentOutcome> deploy(bool copy_allowed, ReplacePolicy policy,
                                       platform::FileOps& ops = platform::system_file_ops()) {
    return create_link_deployment(source, folder, "skill", copy_allowed, policy, links, ops);
  }
  // Neither the library folder nor what a foreign link leads to is ever touched.
  void expect_sources_untouched() const {
    EXPECT_EQ(snapshot_tree(source), source_tree);
    EXPECT_EQ(snapshot_tree(foreign), foreign_tree);
  }
  // The deployment works with names starting with ".velmor-" next to the target, for instance to
  // hold the old target while it is being replaced. One still there afterwards means cleanup or
  // rollback was incomplete.
  bool hidden_entries_left() const { return !names_with_prefix(folder, ".velmor-").empty(); }
  // The snapshot records the text stored in the link, so this demands a link spelled exactly as
  // the source path, not just one that resolves to it.
  void expect_link_to_source() const {
    EXPECT_EQ(snapshot_tree(target), (TreeSnapshot{{"", "link " + source.string()}}));
  }

  // Members are initialised in declaration order, so dir has to stay first and folder has to stay
  // before target; the paths below are built from them.
  TempDir dir;
  stdfs::path source = dir / "lib" / "skill";
  stdfs::path foreign = dir / "elsewhere" / "skill";
  stdfs::path folder = dir / "agent" / "skills";
  stdfs::path target = folder / "skill";
  ScriptedLinkOps links;
  TreeSnapshot old_target, source_tree, foreign_tree;
  // What a fallback copy of the source holds.
  const TreeSnapshot copy_tree{{"", "dir"},
                               {"SKILL.md", "file 0644 # skill"},
                               {"scripts", "dir"},
                               {"scripts/run.sh", "file 0755 #!/bin/sh"}};
};

// Runs every occupant against every policy with copying disallowed, so a success can only be a
// link. Real files have their own test because their outcome also depends on whether copying is
// allowed.
TEST(LinkDeployTest, EachPolicyReplacesOnlyWhatItMay) {
  struct Row {
    Occupant occupant;
    const char* name;
    // An empty entry means the deployment must succeed, and entries left out of a row are empty.
    // The foreign link row therefore reads: ExistingCopy refused, ExistingLink allowed, NoRecord
    // refused, Adoption and ConfirmedOverwrite allowed.
    std::optional<std::string_view> refusal[5];  // in the order of kAllPolicies
  } rows[] = {
      {Occupant::Nothing, "nothing", {}},
      {Occupant::OwnLink, "link to the source", {}},
      {Occupant::ForeignLink, "foreign link", {kForeign, std::nullopt, kForeign}},
      {Occupant::RealDir, "real folder", {std::nullopt, kRealDir, kRealDir}},
  };
  for (const auto& row : rows) {
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(row.name) + " / " + policy_name(kAllPolicies[i]));
      DeployFixture f(row.occupant);
      const auto outcome = f.deploy(false, kAllPolicies[i]);
      f.expect_sources_untouched();
      if (row.refusal[i]) {
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().text, *row.refusal[i]);
        EXPECT_EQ(snapshot_tree(f.target), f.old_target);
        // No link call was made at all, which shows that the policy is checked before the work
        // starts and not after a failed attempt.
        EXPECT_TRUE(f.links.attempts.empty());
        continue;
      }
      ASSERT_TRUE(outcome.has_value()) << outcome.error().text;
      EXPECT_EQ(outcome->target_path, f.target);
      EXPECT_EQ(outcome->mode, DeploymentMode::Symlink);
      EXPECT_EQ(outcome->fallback_reason, std::nullopt);
      f.expect_link_to_source();
      EXPECT_FALSE(f.hidden_entries_left());
    }
  }
}

// Four policies refuse a real file outright. ConfirmedOverwrite gets past that check, yet the file
// still survives because the later steps fail on it: the link calls without copying, and the
// creation of the copy's top folder with it.
TEST(LinkDeployTest, RealFileIsNeverRemoved) {
  for (const ReplacePolicy policy : kAllPolicies) {
    SCOPED_TRACE(policy_name(policy));
    for (const bool copy_allowed : {false, true}) {
      DeployFixture f(Occupant::RealFile);
      const auto outcome = f.deploy(copy_allowed, policy);
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(snapshot_tree(f.target), f.old_target);
      EXPECT_FALSE(f.hidden_entries_left());
      if (policy != ReplacePolicy::ConfirmedOverwrite) {
        EXPECT_EQ(outcome.error().text, kRealFile);
      } else if (!copy_allowed) {
        // Confirmed: not removed, so both links fail on the file in the way.
        EXPECT_EQ(outcome.error().text, "无法创建链接部署（软链失败：" + os_text(EEXIST) +
                                            "；junction 失败：" + os_text(ENOTSUP) + "）");
      } else {
        EXPECT_EQ(outcome.error().text,
                  "无法创建目录 " + f.target.string() + ": " + os_text(EEXIST));
      }
    }
  }
}

TEST(LinkDeployTest, OverlapsAreRefusedBeforeAnythingIsTouched) {
  {
    // The target inside the library folder.
    DeployFixture f;
    // Puts a real folder at the target. Adoption may normally replace one, so the refusal below
    // can only come from the overlap check.
    write_file(f.source / "sub" / "skill" / "SKILL.md", "inside");
    const auto before = snapshot_tree(f.source);
    const auto outcome = create_link_deployment(f.source, f.source / "sub", "skill", true,
                                                ReplacePolicy::Adoption, f.links);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().text, "目标 " + (f.source / "sub" / "skill").string() + " 位于源 " +
                                        f.source.string() + " 内部，拒绝操作以避免无限递归");
    EXPECT_EQ(snapshot_tree(f.source), before);
    EXPECT_TRUE(f.links.attempts.empty());
  }
  {
    // The library folder inside the target: replacing the target would delete the source.
    DeployFixture f;
    const auto before = snapshot_tree(f.dir / "lib");
    // Here the target is dir/lib and the source is dir/lib/skill. ConfirmedOverwrite is used to
    // show that even a confirmed replacement doesn't lift the overlap check.
    const auto outcome = create_link_deployment(f.source, f.dir.path(), "lib", true,
                                                ReplacePolicy::ConfirmedOverwrite, f.links);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().text, "源 " + f.source.string() + " 位于目标 " +
                                        (f.dir / "lib").string() + " 内部，拒绝操作以避免误删源");
    EXPECT_EQ(snapshot_tree(f.dir / "lib"), before);
  }
}

// A real folder occupies the target, so both outcomes are put to the test: with copying allowed
// the new copy takes its place, without it the old folder has to come back unchanged.
TEST(LinkDeployTest, FallsBackToACopyOnlyWhenAllowed) {
  struct Case {
    const char* name;
    std::optional<int> symlink_error;  // none: the real symlink call, failing on its own
    int reported;
  } cases[] = {
      {"links not permitted", EPERM, EPERM},
  };
  for (const auto& c : cases) {
    for (const bool copy_allowed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (copy_allowed ? ", copy allowed" : ", no copy"));
      DeployFixture f(Occupant::RealDir);
      // Only the symlink call is given an error. The junction call fails by itself with ENOTSUP,
      // which is why that code appears in both expected texts.
      f.links.symlink_error = c.symlink_error;
      const auto outcome = f.deploy(copy_allowed, ReplacePolicy::Adoption);
      // Both kinds of link are tried, in this order, whether or not copying is allowed; the flag
      // only decides what happens after both have failed.
      EXPECT_EQ(f.links.attempts, (std::vector<std::string>{"symlink", "junction"}));
      f.expect_sources_untouched();
      EXPECT_FALSE(f.hidden_entries_left());
      if (!copy_allowed) {
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().text, "无法创建链接部署（软链失败：" + os_text(c.reported) +
                                            "；junction 失败：" + os_text(ENOTSUP) + "）");
        EXPECT_EQ(snapshot_tree(f.target), f.old_target);
        continue;
      }
      ASSERT_TRUE(outcome.has_value()) << outcome.error().text;
      EXPECT_EQ(outcome->mode, DeploymentMode::Copy);
      // The reason keeps both errors, so a copy can be traced back to why neither link worked. A
      // deployment that ends as a link leaves this field empty.
      EXPECT_EQ(outcome->fallback_reason, "symlink_failed: " + os_text(c.reported) +
                                              "; junction_failed: " + os_text(ENOTSUP));
      EXPECT_EQ(snapshot_tree(f.target), f.copy_tree);
    }
  }
}

// An agent's skills folder may not exist before its first skill: it is made, parents and all, so
// the first deployment is a link like every later one.
TEST(LinkDeployTest, AMissingTargetFolderIsMadeForTheLink) {
  for (const bool copy_allowed : {true, false}) {
    SCOPED_TRACE(copy_allowed ? "copy allowed" : "no copy");
    DeployFixture f;
    // Removes the agent folder as well as the skills folder in it, so two missing levels have to
    // be created.
    stdfs::remove_all(f.folder.parent_path());
    const auto outcome = f.deploy(copy_allowed, ReplacePolicy::Adoption);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().text;
    EXPECT_EQ(outcome->mode, DeploymentMode::Symlink);
    EXPECT_EQ(outcome->fallback_reason, std::nullopt);
    // One attempt means the folder existed before the first symlink call. Had it been made later,
    // the call would have failed on the missing parent and the chain would have moved on to a
    // junction, or to a copy where that is allowed.
    EXPECT_EQ(f.links.attempts, std::vector<std::string>{"symlink"});
    f.expect_link_to_source();
    f.expect_sources_untouched();
  }
}

// Both links fail and copying is off, so the old folder, already moved aside, has to be put back.
// Something new turns up at the target just before that happens.
TEST(LinkDeployTest, RollBackNeverReplacesWhatAppearedAtTheTarget) {
  DeployFixture f(Occupant::RealDir);
  f.links.symlink_error = EPERM;
  FaultyFileOps ops;
  ops.before_each([&](const testing::FileCall& call) {
    // The hook runs before the call itself. Moving the old folder aside has the target as its
    // first path; only the move back has it as the second, so the newcomer is planted at exactly
    // that moment.
    if (call.op == "rename_noreplace" && call.second == f.target) {
      write_file(f.target / "SKILL.md", "newcomer");
    }
  });
  const auto outcome = f.deploy(false, ReplacePolicy::Adoption, ops);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(snapshot_tree(f.target),
            (TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 newcomer"}}));
  // The old folder can't return without destroying the newcomer, so it stays under its hidden name
  // with its contents complete. Deleting it here would lose the user's only copy.
  const auto hidden = names_with_prefix(f.folder, ".velmor-replace-");
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_TRUE(hidden[0].ends_with("-skill"));
  EXPECT_EQ(snapshot_tree(f.folder / hidden[0]), f.old_target);
}

// Each case is swept with injected file faults. Whichever call fails, the result must be one whole
// state or the other, never a half-written target.
TEST(LinkDeployTest, FaultAtAnyCallLeavesTheOldTargetOrTheNewDeployment) {
  struct Case {
    const char* name;
    Occupant occupant;
    ReplacePolicy policy;
    bool links_fail;  // forces the copy fallback
  } cases[] = {
      {"relinking over a foreign link", Occupant::ForeignLink, ReplacePolicy::ExistingLink, false},
      {"linking over a real folder", Occupant::RealDir, ReplacePolicy::Adoption, false},
      {"copying over a real folder", Occupant::RealDir, ReplacePolicy::Adoption, true},
      {"copying over a link", Occupant::OwnLink, ReplacePolicy::ExistingCopy, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::sweep_faults([&](FaultyFileOps& ops) {
      // Built inside the callback so that every run starts from a fresh tree. The setup doesn't
      // use ops, so the faults reach only the deployment's own calls.
      DeployFixture f(c.occupant);
      if (c.links_fail) f.links.symlink_error = EPERM;
      const auto outcome = f.deploy(true, c.policy, ops);
      // Matters most for copying over a link: the link itself has to be replaced, since writing
      // through it would change the library folder.
      f.expect_sources_untouched();
      // A reported failure promises a full rollback: the old target is back and no hidden entry
      // remains beside it.
      if (!outcome) {
        EXPECT_EQ(snapshot_tree(f.target), f.old_target);
        EXPECT_FALSE(f.hidden_entries_left());
        return;
      }
      if (c.links_fail) {
        EXPECT_EQ(snapshot_tree(f.target), f.copy_tree);
      } else {
        f.expect_link_to_source();
      }
    });
  }
}

// Relinking takes no policy. It refuses a foreign link with the same text as NoRecord does, and it
// links normally where the target is free.
TEST(LinkDeployTest, RelinkActsWithoutARecord) {
  DeployFixture f(Occupant::ForeignLink);
  const auto refused = relink_deployment_target(f.source, f.folder, "skill", true, f.links);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, kForeign);

  // A second fixture with an empty target, because the first one still holds the foreign link
  // after the refusal.
  DeployFixture g;
  const auto relinked = relink_deployment_target(g.source, g.folder, "skill", false, g.links);
  ASSERT_TRUE(relinked.has_value()) << relinked.error().text;
  EXPECT_EQ(relinked->target_path, g.target);
  EXPECT_EQ(relinked->mode, DeploymentMode::Symlink);
  g.expect_link_to_source();
}

}  // namespace
}  // namespace velmor::deploy
