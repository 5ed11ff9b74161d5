// Taking a skill out of the library: every deployment of it (links and copies in agent folders
// and projects) with its row, the skill's library folder, and its rows (deployments, every
// owner's attributions, the skill with its tags). All or nothing: every target and the folder are
// first moved aside under hidden names, the rows are deleted in one transaction, and only then
// are the moved entries deleted; a failure before the commit puts everything back.
#pragma once

#include <string_view>

#include "base/result.h"
#include "deploy/deploy_env.h"

namespace velmor::deploy {

enum class Removal {
  // The user removes the skill: everything deployed from it goes.
  Full,
  // The library listing clears out a skill whose folder has vanished. Nothing is done when the
  // library root itself is not an existing folder (an unmounted or moved library says nothing
  // about single skills). A copy whose content is no longer what was deployed (or cannot be
  // read) is someone's work: it stays in place and only its row goes.
  Prune,
};

// Removes the library skill `library_skill_id`. Every target is checked before anything moves;
// refusals, which change nothing: "库记录不存在", "非法 rel_path: {}", "无法读取目标 {}: {}",
// "目标是外部链接，部署记录未授权替换" (a copy's target is now a link),
// "目标是真实目录，无法证明属于本应用，拒绝覆盖" (a link's target is now a real folder),
// "目标是真实文件，本应用从不部署裸文件，拒绝操作". A failure while moving entries aside, or in
// the database, puts every moved entry back (last first) and answers its text. Staged entries
// that cannot be deleted after the commit stay as hidden siblings (logged). The identity index
// files are left alone.
Result<void> remove_library_entity(DeployEnv& env, std::string_view library_skill_id,
                                   Removal removal = Removal::Full);

// The remove-from-library command's work: the "library_remove" journal row around a full
// removal, finished "database_committed" or "failed". An unknown skill fails on opening the row
// and nothing else happens.
Result<void> remove_library_entity_journaled(DeployEnv& env, std::string_view library_skill_id);

}  // namespace velmor::deploy
