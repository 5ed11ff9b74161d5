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

}  // namespace velmor::commands
