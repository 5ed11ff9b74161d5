// Commands that change the library as a whole.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Argument: librarySkillId (text). Result: null. Removes the skill with everything
// deployed from it, holding the DB lock throughout (see deploy/library_entity_removal.h).
Result<std::string> remove_from_library(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: sourcePath (text), agentInstanceIds (list of texts). No state, no lock.
// Result: the CopyToAgentsResult of library/copy_to_agents.h.
Result<std::string> copy_skill_to_agents(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
