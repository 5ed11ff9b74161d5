// Commands of the cloud attribution: what the page learned from the cloud, applied to the
// library skills linked to cloud skills.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Arguments: ownerUserId, cloudSkillId, icon (texts), iconBlobRef (optional text). State:
// DatabaseState. Result: true when the library skill the owner links to that cloud skill took the
// icon as its custom icon, false (nothing written) when none is linked; see
// library/custom_icons.h. Fails with the poisoned-lock text or the database error.
Result<std::string> apply_cloud_skill_icon_to_library(AppHandle& app,
                                                      const records::CommandArgs& args);

}  // namespace velmor::commands
