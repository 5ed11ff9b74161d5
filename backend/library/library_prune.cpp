// prune_missing_library_skills.
#include "library/library_prune.h"

#include <algorithm>

#include "base/not_found.h"
#include "db/library_skill_rows.h"
#include "deploy/library_entity_removal.h"
#include "library/pending_work_recovery.h"
#include "library_store/library_layout.h"
#include "library_store/pending_work.h"

namespace velmor::library {
namespace {

bool folder_is_missing(platform::FileOps& ops, const std::filesystem::path& folder) {
  const auto found = ops.lstat(folder);
  return !found && is_not_found_errno(found.error());
}

bool is_directory(platform::FileOps& ops, const std::filesystem::path& path) {
  const auto found = ops.stat(path);
  return found && found->type == platform::EntryType::Directory;
}

}  // namespace

Result<void> prune_missing_library_skills(deploy::DeployEnv& env) {
  if (!is_directory(env.ops, env.library_root)) return {};
  auto skills = db::library_skills_all(env.connection);
  if (!skills) return fail(skills.error());
  prune_missing_among(env, *skills);
  return {};
}

bool prune_missing_among(deploy::DeployEnv& env,
                         const std::vector<records::LibrarySkillRecord>& skills) {
  if (!is_directory(env.ops, env.library_root)) return false;
  // Work a killed command left half done comes first: its skill's folder may be waiting in a
  // hidden place, and a skill whose record could not be settled is never pruned.
  // The agents are not detected here: an ingest's record waits for the next start.
  recover_pending_work(env.connection, env.library_root, {}, nullptr, env.links, env.ops);
  const std::vector<std::string> pending =
      library_store::skills_with_pending_work(env.library_root, env.ops);
  bool removed = false;
  for (const records::LibrarySkillRecord& skill : skills) {
    if (std::find(pending.begin(), pending.end(), skill.id) != pending.end()) continue;
    auto folder = library_store::library_entity_path(env.library_root, skill.rel_path);
    if (!folder || !folder_is_missing(env.ops, *folder)) continue;
    // A removal that fails leaves the skill in the library; it is listed as it is.
    removed =
        deploy::remove_library_entity(env, skill.id, deploy::Removal::Prune).has_value() || removed;
  }
  return removed;
}

}  // namespace velmor::library
