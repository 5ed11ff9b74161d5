// Clearing the library of skills whose folders have vanished, before a refreshed listing.
#pragma once

#include <vector>

#include "base/result.h"
#include "deploy/deploy_env.h"
#include "records/library_skill_record.h"

namespace velmor::library {

// Removes, with everything deployed from it, every library skill whose folder is missing: only
// when reading the folder's own metadata (links not followed) fails because it or a folder on the
// way does not exist. A refused rel path, a denied access, or a link or file standing at the path
// leave the skill alone, and so does a library root that is not an existing folder (an unmounted
// or moved library says nothing about single skills). A removal that fails is dropped and the
// skill stays. Work that a killed command recorded is settled first (recover_pending_work), and a
// skill named by a record still waiting is never removed. Fails only with the database error of
// reading the skills. Requires: DB lock held.
Result<void> prune_missing_library_skills(deploy::DeployEnv& env);

// The same over `skills`, already read; true when any of them was removed.
bool prune_missing_among(deploy::DeployEnv& env,
                         const std::vector<records::LibrarySkillRecord>& skills);

}  // namespace velmor::library
