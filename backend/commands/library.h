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

// Task. Arguments: librarySkillId (text), displayName, displayDescription, displayVersion
// (optional texts), tags (optional list of texts). Result: null. Checks every value, then sets
// the given overrides and, when tags are given, replaces the tags (library/display_metadata.h).
Result<std::string> set_library_skill_display_metadata(AppHandle& app,
                                                       const records::CommandArgs& args);

// Task. Arguments: paths (list of texts), projectRoots (optional object of texts), overrides
// (optional IngestOverrides), workspaceId (text). Result: IngestResult. Takes scanned skill
// folders into the workspace's space under the DB lock, journalled (library/ingest.h).
Result<std::string> ingest_skill_into_library(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
