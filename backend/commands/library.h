// Commands that change the library as a whole.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Arguments: refreshStatus (boolean), ownerUserId (optional text). States: DatabaseState,
// LibraryRootState and the self-write suppression. Result: the array of library list entries.
// With refreshStatus, skills whose folders vanished are pruned and every folder and deployment is
// re-checked and written back; the DB lock is not held while folders are hashed (see
// library/library_listing.h).
Result<std::string> list_library_skills(AppHandle& app, const records::CommandArgs& args);

// Task. Argument: librarySkillId (text). Result: null. Removes the skill with everything
// deployed from it, holding the DB lock throughout (see deploy/library_entity_removal.h).
Result<std::string> remove_from_library(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
