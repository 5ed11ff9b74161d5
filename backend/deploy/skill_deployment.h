// Finding one deployment of one library skill, as the commands that act on a single deployment
// (repair, replaced-link resolution, mode switch) all begin.
#pragma once

#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/deployment_record.h"
#include "records/library_skill_record.h"

namespace velmor::deploy {

struct SkillDeployment {
  records::LibrarySkillRecord skill;
  records::DeploymentRecord deployment;
};

// The skill and its deployment `deployment_id`. Failures: the database's text, "库记录不存在",
// "部署记录不存在" (also for a deployment of another skill). Requires: DB lock held.
Result<SkillDeployment> find_skill_deployment(db::Connection& connection,
                                              std::string_view library_skill_id,
                                              std::string_view deployment_id);

}  // namespace velmor::deploy
