// Managed copies whose folders vanished: their links, deployment rows and records go.
#include "library/space_migrate.h"

#include <algorithm>

#include "base/log.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "library_store/library_layout.h"
#include "library_store/pending_work.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// Finds skills under the space folders whose folder is gone and takes away what still refers to
// them. For each one the links on disk go first and the database rows second, because the
// deployment rows are what tells where the links are. Skills are handled independently, each with
// its own transaction, so an error leaves the finished ones removed.
bool is_directory(platform::FileOps& ops, const stdfs::path& path) {
  const auto found = ops.stat(path);
  return found && found->type == platform::EntryType::Directory;
}

// Removes the deployment's link if one is at its target. Returns false only when a link is
// there and stays.
bool remove_deployed_link(platform::FileOps& ops, const stdfs::path& target, uint64_t& removed) {
  // lstat is needed here: the link's target folder is already gone, so following the link would
  // find nothing.
  const auto found = ops.lstat(target);
  if (!found || found->type != platform::EntryType::Link) return true;
  if (!ops.unlink(target)) return false;
  ++removed;
  return true;
}

// An early return drops the transaction without a commit, so the deployment rows and the skill row
// go together or not at all.
Result<void> delete_rows(db::Connection& connection, const db::LibrarySkillPlace& skill,
                         const std::vector<records::DeploymentRecord>& deployments) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  for (const auto& deployment : deployments) {
    if (auto deleted = db::delete_deployment(connection, deployment.id); !deleted) return deleted;
  }
  if (auto deleted = db::delete_library_skill(connection, skill.id); !deleted) return deleted;
  return transaction->commit();
}

}  // namespace

Result<ManagedCopyCleanup> cleanup_deleted_managed_copies(db::Connection& connection,
                                                          const stdfs::path& library_root,
                                                          platform::FileOps& ops) {
  ManagedCopyCleanup counts;
  // The trailing slash limits the match to paths inside the folder; a name such as .spaces-old
  // does not begin with it.
  const std::string spaces_prefix = std::string(library_store::kSpacesDirName) + "/";
  auto skills = db::library_skill_places_under(connection, spaces_prefix);
  if (!skills) return fail(skills.error());
  if (skills->empty()) return counts;
  const std::vector<std::string> pending =
      library_store::skills_with_pending_work(library_root, ops);
  for (const auto& skill : *skills) {
    // An interrupted move may have left the folder at its other end, so a missing folder proves
    // nothing yet.
    if (std::find(pending.begin(), pending.end(), skill.id) != pending.end()) continue;
    auto folder = library_store::library_entity_path(library_root, skill.rel_path);
    if (!folder) return fail(folder.error());
    if (is_directory(ops, *folder)) continue;
    auto deployments = db::deployments_of_skill(connection, skill.id);
    if (!deployments) return fail(deployments.error());
    bool keeps_link = false;
    // The loop goes on past a link that stays, so the remaining links are still removed in this
    // run. The next run finds those targets empty and passes over them.
    for (const auto& deployment : *deployments) {
      if (!remove_deployed_link(ops, deployment.target_path, counts.links_removed)) {
        keeps_link = true;
      }
    }
    // Keeping the rows lets a later run find the remaining link again.
    if (keeps_link) continue;
    if (auto deleted = delete_rows(connection, skill, *deployments); !deleted) {
      return fail(deleted.error());
    }
    logger("velmor_lib::library::space_migrate")->info(kManagedCopyRemovedLog, skill.rel_path);
    ++counts.entities_removed;
  }
  return counts;
}

}  // namespace velmor::library
