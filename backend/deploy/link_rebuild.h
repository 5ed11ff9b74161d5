// Putting a correct link back at a link deployment's target: whatever stands there waits aside
// under a hidden name until the new link is made and recorded, and comes back if either fails.
// The replaced-link resolution and the link repair both rebuild this way.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_record.h"

namespace velmor::deploy {

struct RebuiltLink {
  std::filesystem::path link;
  // Where the old occupant waits ("<prefix><uuid>-<name>" beside the link), if anything stood
  // at the target. Never deleted here: the caller keeps or deletes it.
  std::optional<std::filesystem::path> staged;
};

enum class Announce { No, Yes };

// Refuses, changing nothing, with "目标缺少父目录", "目标缺少目录名" or guard_source_target's
// texts (library folder as source). Then announces the target (Announce::Yes), moves whatever
// is there aside within its parent under `prefix` (stage_for_delete_in_parent's texts), makes a
// link to `library_folder` without a copy fallback
// ("无法创建链接部署（软链失败：{}；junction 失败：{}）"), and records the deployment as a link
// in good health with `content_hash` as its deployed hash and no fallback reason. A failed link or
// row write removes what this call made at the target, only if it is a link, and moves the old
// occupant back without replacing anything; the row is then unchanged. Requires: DB lock held.
Result<RebuiltLink> rebuild_deployment_link(DeployEnv& env,
                                            const std::filesystem::path& library_folder,
                                            std::string_view content_hash,
                                            const records::DeploymentRecord& deployment,
                                            std::string_view prefix, Announce announce);

}  // namespace velmor::deploy
