// Deploying a library skill into a project: a plain copy at <project root>/.agents/skills/<slug>,
// recorded as a project deployment of mode copy. A folder already there is adopted as it is.
#pragma once

#include <string_view>

#include "deploy/deploy_env.h"
#include "records/deployment_outcomes.h"

namespace velmor::deploy {

// Always exactly one outcome (kind project, `targetProjectRoot` the text as requested). A skill
// already deployed in this project root is reported as it stands, nothing written. Failures
// (the target is then left as it was): "库记录不存在", "install-collision:<id>" (another skill's
// deployment holds the target and `replace_conflicts` is false),
// "项目技能目标被真实文件或外部链接占用，拒绝覆盖", "无法读取项目技能 {}: {}", the texts of the
// library layout, the guards, the copy and the database. Taking over another skill's target
// (`replace_conflicts`) writes this skill's content there; the other skill's copy waits aside
// until the rows are written and comes back if anything fails. A fresh copy names the project's
// skill folder as a staging place (library_store/staging_places.h) while it is made, so that
// start-up clears what a kill leaves there ("无法写入操作记录 {}: {}" when it cannot).
records::DeploymentOutcome deploy_to_project_root(DeployEnv& env, std::string_view library_skill_id,
                                                  std::string_view project_root,
                                                  bool replace_conflicts);

}  // namespace velmor::deploy
