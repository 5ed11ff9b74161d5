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

// Task. Arguments: librarySkillId, workspaceId (texts). States: DatabaseState, LibraryRootState.
// Result: SpaceForkResult. Copies the skill into the workspace's space folder as a new skill,
// holding the DB lock throughout (library/space_fork.h).
Result<std::string> fork_library_skill_to_space(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: librarySkillId, workspaceId (texts). States: DatabaseState, LibraryRootState.
// Result: SpaceRelocateResult. Moves the skill into the workspace's space folder and re-points
// its link deployments, holding the DB lock throughout (library/space_relocate.h).
Result<std::string> relocate_library_skill_to_space(AppHandle& app,
                                                    const records::CommandArgs& args);

// Task. Argument: ownerUserId (text). States: DatabaseState, LibraryRootState. Result: the text
// "moved={} relinked={} kept_flat={} degraded={}". Moves the user's flat skills into their
// workspaces' space folders, holding the DB lock throughout (library/space_entity_migration.h).
Result<std::string> migrate_library_entities_to_spaces(AppHandle& app,
                                                       const records::CommandArgs& args);

}  // namespace velmor::commands
