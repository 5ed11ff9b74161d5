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

// Task. Arguments: librarySkillId (text), displayName, displayDescription, displayVersion
// (optional texts), tags (optional list of texts). Result: null. Checks every value, then sets
// the given overrides and, when tags are given, replaces the tags (library/display_metadata.h).
Result<std::string> set_library_skill_display_metadata(AppHandle& app,
                                                       const records::CommandArgs& args);

// Task. Arguments: paths (list of texts), projectRoots (optional object of texts), overrides
// (optional IngestOverrides), workspaceId (text). Result: IngestResult. Takes scanned skill
// folders into the workspace's space under the DB lock, journalled (library/ingest.h).
Result<std::string> ingest_skill_into_library(AppHandle& app, const records::CommandArgs& args);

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
