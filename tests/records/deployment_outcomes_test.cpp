// JSON forms of the deployment results, against texts written out by hand.
#include "records/deployment_outcomes.h"

#include <gtest/gtest.h>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// One outcome of each scope is written, so each nullable member is seen once as text and once as
// null.
TEST(DeploymentOutcomesTest, OutcomesPerTarget) {
  // An agent target carries an instance id and no project root; the project outcome below has it
  // the other way round.
  const DeploymentOutcome agent_ok{
      DeploymentScope::AgentGlobal, "claude-code", std::nullopt, "dep-1",
      "/h/.claude/skills/pdf",      true,          std::nullopt};
  // The failed outcome has no deployment, yet `deploymentId` is a plain string and is written as
  // "" and not as null. The target path is still reported, and `error` holds the text.
  const DeploymentOutcome project_failed{DeploymentScope::Project,
                                         std::nullopt,
                                         "/work/app",
                                         "",
                                         "/work/app/.claude/skills/pdf",
                                         false,
                                         "install-collision:skill-7"};
  // The result of deploying to several targets is an array, one outcome per target.
  EXPECT_EQ(to_json(std::vector<DeploymentOutcome>{agent_ok, project_failed}),
            R"([{"targetKind":"agent_global","targetInstanceId":"claude-code",)"
            R"("targetProjectRoot":null,"deploymentId":"dep-1",)"
            R"("targetPath":"/h/.claude/skills/pdf","success":true,"error":null},)"
            R"({"targetKind":"project","targetInstanceId":null,"targetProjectRoot":"/work/app",)"
            R"("deploymentId":"","targetPath":"/work/app/.claude/skills/pdf","success":false,)"
            R"("error":"install-collision:skill-7"}])");
  // An empty list must still be an array, since a reader of the result iterates over it.
  EXPECT_EQ(to_json(std::vector<DeploymentOutcome>{}), "[]");
}

// Each row pairs an action with its text. The first has no preserved path, which must be written
// as null, and it is also the one row with `deploymentRemoved` true, so both flag values are
// covered.
TEST(DeploymentOutcomesTest, LinkResolutionWritesTheActionText) {
  struct Case {
    LinkReplacedResolution resolution;
    std::string want;
  } cases[] = {
      {{"dep-1", "/h/.claude/skills/pdf", LinkReplacedAction::KeepTarget, std::nullopt, true},
       R"({"deploymentId":"dep-1","targetPath":"/h/.claude/skills/pdf","action":"keep_target",)"
       R"("preservedPath":null,"deploymentRemoved":true})"},
      {{"dep-1", "/h/.claude/skills/pdf", LinkReplacedAction::UseLibrary,
        "/h/.claude/skills/.velmor-link-replaced-1-pdf", false},
       R"({"deploymentId":"dep-1","targetPath":"/h/.claude/skills/pdf","action":"use_library",)"
       R"("preservedPath":"/h/.claude/skills/.velmor-link-replaced-1-pdf",)"
       R"("deploymentRemoved":false})"},
      {{"dep-2", "/p/pdf", LinkReplacedAction::KeepBoth, "/p/pdf-副本", false},
       R"({"deploymentId":"dep-2","targetPath":"/p/pdf","action":"keep_both",)"
       R"("preservedPath":"/p/pdf-副本","deploymentRemoved":false})"},
  };
  for (const auto& c : cases) {
    // The expected text doubles as the label of the case, since the struct has no name member.
    SCOPED_TRACE(c.want);
    EXPECT_EQ(to_json(c.resolution), c.want);
  }
}

// Four health values are enough here, because the full list of texts is checked with the
// enumerations; this test is about the status landing under the `status` key.
TEST(DeploymentOutcomesTest, ProjectResultWritesTheHealthText) {
  struct Case {
    DeploymentHealth status;
    std::string_view text;
  } cases[] = {{DeploymentHealth::Ok, "ok"},
               {DeploymentHealth::Diverged, "diverged"},
               {DeploymentHealth::LocallyModified, "locally_modified"},
               {DeploymentHealth::TargetMissing, "target_missing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The expected text is cut around the status value. The view is turned into a std::string
    // first, because a string literal and a string_view cannot be joined with +.
    EXPECT_EQ(to_json(ProjectDeploymentResult{"dep-3", "/work/app/.claude/skills/pdf", c.status}),
              R"({"deploymentId":"dep-3","targetPath":"/work/app/.claude/skills/pdf","status":")" +
                  std::string(c.text) + R"("})");
  }
}

}  // namespace
}  // namespace velmor::records
