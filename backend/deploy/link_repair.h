// Putting the correct link back at a link deployment whose target is gone or now links elsewhere.
// A link elsewhere is replaced only when the caller confirms it; a real folder or file is never
// touched here (that is the replaced-link resolution's case). The repair announces nothing to the
// self-write suppression, so the scan watcher reports it like any outside change.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"

namespace velmor::deploy {

// Refusals, each changing nothing: find_skill_deployment's texts, "只有软链部署支持链接修复", the
// library layout's and manifest's texts, inspect_link's text,
// "目标已被真实目录或文件替换，拒绝自动覆盖，请先确认处置" and, without `confirm_replace`,
// "目标是外部链接，需确认后才能重建正确链接". A correct link only has its row marked healthy
// (deployed hash kept). Otherwise the link is rebuilt (rebuild_deployment_link, not announced;
// its texts) and a foreign link that was moved aside is unlinked, never what it leads to; that
// deletion's failure is answered although the repair stands. The outcome names the row's stored
// target path, or the new link's. Requires: DB lock held.
Result<records::DeploymentOutcome> repair_link_deployment(DeployEnv& env,
                                                          std::string_view library_skill_id,
                                                          std::string_view deployment_id,
                                                          bool confirm_replace);

// The command's work: repair_link_deployment inside its "library_link_repair" journal row
// (source_path the deployment id), finished "database_committed" or "failed".
Result<records::DeploymentOutcome> repair_link_deployment_journaled(
    DeployEnv& env, std::string_view library_skill_id, std::string_view deployment_id,
    bool confirm_replace);

}  // namespace velmor::deploy
