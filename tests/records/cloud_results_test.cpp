// JSON forms of the snapshot and cloud install results, against texts written out by hand.
#include "records/cloud_results.h"

#include <gtest/gtest.h>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// The record is checked twice with opposite `reused` flags, which shows that a false flag is
// written out and not left away.
TEST(CloudResultsTest, SnapshotPublish) {
  const SnapshotPublishResult fresh{"skill-2", "pdf", ".spaces/ws-1/pdf", "/lib/.spaces/ws-1/pdf",
                                    "c0ffee",  false};
  // Copying first and then changing one member keeps the other five equal, so both expected texts
  // can share `keys`, which stops right after `"reused":`.
  SnapshotPublishResult reused = fresh;
  reused.reused = true;
  const std::string keys =
      R"({"librarySkillId":"skill-2","slug":"pdf","relPath":".spaces/ws-1/pdf",)"
      R"("libraryPath":"/lib/.spaces/ws-1/pdf","contentHash":"c0ffee","reused":)";
  EXPECT_EQ(to_json(fresh), keys + "false}");
  EXPECT_EQ(to_json(reused), keys + "true}");
}

TEST(CloudResultsTest, InstallWithItsOutcomes) {
  EXPECT_EQ(to_json(CloudInstallResult{"skill-3", {}}),
            R"({"librarySkillId":"skill-3","deployments":[]})");
  CloudInstallResult installed{"skill-3",
                               {{DeploymentScope::AgentGlobal, "codex", std::nullopt, "dep-9",
                                 "/h/.codex/skills/pdf", false, "目标是外部链接"}}};
  EXPECT_EQ(to_json(installed),
            R"({"librarySkillId":"skill-3","deployments":[{"targetKind":"agent_global",)"
            R"("targetInstanceId":"codex","targetProjectRoot":null,"deploymentId":"dep-9",)"
            R"("targetPath":"/h/.codex/skills/pdf","success":false,"error":"目标是外部链接"}]})");
}

}  // namespace
}  // namespace velmor::records
