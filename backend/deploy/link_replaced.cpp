// resolve_replaced_link.
#include "deploy/link_replaced.h"

#include <fmt/format.h>

#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "db/operation_journal.h"
#include "deploy/link_inspect.h"
#include "deploy/link_rebuild.h"
#include "deploy/messages.h"
#include "deploy/skill_deployment.h"
#include "deploy/target_lookup.h"
#include "fs/staged_delete.h"
#include "library_store/library_layout.h"
#include "skill/manifest.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;
using records::LinkReplacedAction;

// Checks that the deployment is a link and that a real folder or file now stands in its place,
// then splits by action: KeepTarget ends with the row's deletion, while the other two share one
// rebuild and differ only in what happens to the content moved aside.
Result<records::LinkReplacedResolution> resolve_replaced_link(DeployEnv& env,
                                                              std::string_view library_skill_id,
                                                              std::string_view deployment_id,
                                                              LinkReplacedAction action) {
  auto found = find_skill_deployment(env.connection, library_skill_id, deployment_id);
  if (!found) return fail(found.error());
  const records::DeploymentRecord& row = found->deployment;
  if (row.mode != records::DeploymentMode::Symlink) {
    return fail(std::string(msg::kLinkReplacedNeedsLink));
  }
  auto folder = library_store::library_entity_path(env.library_root, found->skill.rel_path);
  if (!folder) return fail(folder.error());
  // Comes before the action is looked at, so even KeepTarget, which never uses the hash, fails
  // when the library folder cannot be read.
  auto manifest = skill::build_skill_manifest(*folder);
  if (!manifest) return fail(manifest.error());
  const stdfs::path target = row.target_path;
  const auto kind = inspect_link(target, *folder, env.ops);
  if (!kind) return fail(kind.error());
  // A correct link, a foreign link and an absent target all stop here; they belong to
  // repair_link_deployment, which in turn refuses the two kinds accepted here.
  if (*kind != PathKind::RealDir && *kind != PathKind::RealFile) {
    return fail(fmt::format(msg::kNotLinkReplaced, path_kind_name(*kind)));
  }

  if (action == LinkReplacedAction::KeepTarget) {
    if (auto deleted = db::delete_deployment(env.connection, row.id); !deleted) {
      return fail(deleted.error());
    }
    // The target itself is the preserved path, since the content never moved. The closing true
    // appears only in this branch, where the row is deleted; the rebuilding actions answer false.
    return records::LinkReplacedResolution{row.id, row.target_path, action, path_text(target),
                                           true};
  }
  // Announced, unlike the repair's rebuild, so the watcher does not take this change for an
  // outside one.
  auto rebuilt = rebuild_deployment_link(env, *folder, take_content_hash(std::move(*manifest)), row,
                                         fs::kLinkReplacedPrefix, Announce::Yes);
  if (!rebuilt) return fail(rebuilt.error());
  std::optional<std::string> preserved;
  // For KeepBoth the staged path is the final resting place, so it is reported to the caller.
  // Under UseLibrary `preserved` stays empty, because that content is deleted below.
  if (rebuilt->staged && action == LinkReplacedAction::KeepBoth) {
    preserved = path_text(*rebuilt->staged);
  }
  if (rebuilt->staged && action == LinkReplacedAction::UseLibrary) {
    if (auto removed = fs::remove_snapshot(*rebuilt->staged, env.ops); !removed) {
      return fail(removed.error());
    }
  }
  return records::LinkReplacedResolution{row.id, path_text(rebuilt->link), action,
                                         std::move(preserved), false};
}

Result<records::LinkReplacedResolution> resolve_replaced_link_journaled(
    DeployEnv& env, std::string_view library_skill_id, std::string_view deployment_id,
    LinkReplacedAction action) {
  db::LibraryOperation operation{
      .operation_type = std::string(db::operation_types::kLinkReplacedResolution),
      .library_skill_id = std::string(library_skill_id),
      .source_path = std::string(deployment_id),
      .target_path = std::string(records::enum_text(action))};
  // Opened before any work, so a failure here returns with the target and the deployment row
  // untouched.
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  return db::finish_resolution_operation(
      env.connection, *journal,
      resolve_replaced_link(env, library_skill_id, deployment_id, action));
}

}  // namespace velmor::deploy
