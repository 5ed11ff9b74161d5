// Settling a link deployment whose link was replaced by a real folder or file: the real content
// stays and the deployment goes ("keep_target"), the link comes back and the real content is
// deleted ("use_library"), or the link comes back and the real content stays beside it under a
// hidden ".velmor-link-replaced-<uuid>-<name>" name ("keep_both"), which nothing ever deletes.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"
#include "records/enums.h"

namespace velmor::deploy {

// Refusals, each changing nothing: find_skill_deployment's texts,
// "只有软链部署支持 link_replaced 处置" (a copy deployment), the library layout's texts, the
// library manifest's failure (for every action), inspect_link's text, and
// "目标当前状态为 {}，不是 link_replaced" naming the kind when no real folder or file stands at the
// target. keep_target deletes the row and touches no file. The other two rebuild the link
// (rebuild_deployment_link, announced; its texts); use_library then deletes the real content and
// answers that deletion's failure although the link and the row already stand. Requires: DB lock.
Result<records::LinkReplacedResolution> resolve_replaced_link(DeployEnv& env,
                                                              std::string_view library_skill_id,
                                                              std::string_view deployment_id,
                                                              records::LinkReplacedAction action);

// The command's work: resolve_replaced_link inside its "library_link_replaced_resolution" journal
// row (source_path the deployment id, target_path the action), which keeps the answer's JSON as
// its resolution. An unknown skill fails on opening the row and nothing else happens.
Result<records::LinkReplacedResolution> resolve_replaced_link_journaled(
    DeployEnv& env, std::string_view library_skill_id, std::string_view deployment_id,
    records::LinkReplacedAction action);

}  // namespace velmor::deploy
