// deploy_to_agent_instances: new link deployments, link health and copy refreshes.
#include "deploy/agent_deploy.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "base/path_text.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "db/transaction.h"
#include "deploy/copy_status.h"
#include "deploy/link_deploy.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/replace_policy.h"
#include "deploy/target_lookup.h"
#include "fs/folder_replace.h"
#include "library_store/library_layout.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using records::DeploymentOutcome;
using records::DeploymentRecord;

// The skill being deployed.
struct Skill {
  // All three members are borrowed, so the id, the folder path and the text behind deploy_name
  // must outlive this object.
  Skill(std::string_view id, const stdfs::path& folder, std::string_view deploy_name)
      : id(id), folder(folder), deploy_name(deploy_name) {}

  std::string_view id;
  const stdfs::path& folder;
  std::string_view deploy_name;

  // The library folder's manifest, built by the first target that needs it: one walk of the
  // folder per command, and every target of the command records the same content.
  const Result<records::SkillManifest>& manifest() {
    // A failed build is kept as well, so later targets get the same error without a second walk.
    // The returned reference points into this member and lives as long as the Skill.
    if (!built) built.emplace(skill::build_skill_manifest(folder));
    return *built;
  }

 private:
  std::optional<Result<records::SkillManifest>> built;
};

// The switch has no default, so a compiler can point out a PathKind added later. A real folder or
// file in the link's place counts as LinkReplaced.
DeploymentHealth link_health(PathKind kind) {
  switch (kind) {
    case PathKind::Absent:
      return DeploymentHealth::TargetMissing;
    case PathKind::LinkToSource:
      return DeploymentHealth::Ok;
    case PathKind::ForeignLink:
      return DeploymentHealth::LinkBroken;
    case PathKind::RealDir:
    case PathKind::RealFile:
      break;
  }
  return DeploymentHealth::LinkReplaced;
}

// A link row: its target is looked at and its health recorded when it changed; nothing on disk
// is touched, not even a missing or foreign link.
Result<DeploymentOutcome> refresh_link_row(DeployEnv& env, const DeploymentRecord& row,
                                           Skill& skill) {
  const auto kind = inspect_link(row.target_path, skill.folder, env.ops);
  if (!kind) return fail(kind.error());
  const DeploymentHealth health = link_health(*kind);
  // An unchanged health skips the write. The recorded hash is passed back as it was, because
  // looking at a link deploys no new content.
  if (health != row.health_status) {
    auto set =
        db::set_deployment_health(env.connection, row.id, health, row.deployed_hash, std::nullopt);
    if (!set) return fail(set.error());
  }
  // The outcome is "deployed" even for a missing or foreign link; what was found shows only in the
  // row's health.
  return deployed(row.id, row.target_path);
}

// The copy's content hash; none when nothing is at the target. A copy whose content cannot be
// read is never written over: its manifest's error fails the target.
Result<std::optional<std::string>> copy_hash(const stdfs::path& target, PathKind kind) {
  // Absence is a value and not an error, so the status becomes TargetMissing and the refresh
  // writes the copy anew.
  if (kind == PathKind::Absent) return std::optional<std::string>();
  auto manifest = skill::build_skill_manifest(target);
  if (!manifest) return fail(manifest.error());
  return std::optional<std::string>(take_content_hash(std::move(*manifest)));
}

// A copy row: the copy is rewritten from the library unless it holds changes of its own, and
// recorded as "ok" with the library's hash. The old copy comes back if anything fails.
Result<DeploymentOutcome> refresh_copy_row(DeployEnv& env, const DeploymentRecord& row,
                                           Skill& skill) {
  const stdfs::path target = row.target_path;
  const auto kind = inspect_link(target, skill.folder, env.ops);
  if (!kind) return fail(kind.error());
  // Refusing here, before any hashing or swapping, leaves the occupant untouched.
  if (auto refusal = deployment_conflict_message(*kind, ReplacePolicy::ExistingCopy)) {
    return fail(std::string(*refusal));
  }
  const auto& library = skill.manifest();
  if (!library) return fail(library.error());
  // The library's files are located before the old copy is moved, so a failure here needs no
  // undoing.
  auto contents = skill::locate_manifest_files(skill.folder, library->files);
  if (!contents) return fail(contents.error());
  auto current = copy_hash(target, *kind);
  if (!current) return fail(current.error());
  // With recorded hash A and library B, a copy still at A is Behind and gets rewritten, while a
  // copy at C is Diverged and refused. With library A and a copy at C it is LocallyModified, also
  // refused. A copy that is already Ok is rewritten too, which brings a stale recorded hash up to
  // date.
  const DeploymentHealth status =
      copy_status_from_hashes(*current, row.deployed_hash, library->content_hash);
  if (status == DeploymentHealth::LocallyModified || status == DeploymentHealth::Diverged) {
    return fail(std::string(msg::kCopyModifiedRefused));
  }

  env.suppression.suppress_watcher_path(target);
  // From here until commit(), every early return drops the swap uncommitted, and that brings the
  // old copy back.
  auto swap = TargetSwap::begin(target, env.ops);
  if (!swap) return fail(swap.error());
  if (auto written = fs::replace_target_dir(target, *library, *contents, env.ops); !written) {
    return fail(written.error());
  }
  // Reported only after the write succeeded, so the swap knows that a new folder now stands at the
  // target.
  swap->made(TargetSwap::Made::Folder);
  auto set = db::set_deployment_health(env.connection, row.id, DeploymentHealth::Ok,
                                       library->content_hash, std::nullopt);
  if (!set) return fail(set.error());
  // Committing must come after the row write: if that write fails, the old copy returns and still
  // matches the hash the row holds.
  swap->commit();
  return deployed(row.id, row.target_path);
}

// Writes the new row, first removing the rows of other skills at its target when one held it:
// both or neither. A lone insert needs no transaction of its own.
Result<void> record_new_deployment(db::Connection& connection, const DeploymentRecord& row,
                                   bool takes_over) {
  if (!takes_over) return db::insert_deployment(connection, row);
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  // The delete spares rows of this skill and runs before the insert. A failure in either one drops
  // the transaction, whose destructor rolls both back.
  auto deleted =
      db::delete_other_deployments_at_target(connection, row.target_path, row.library_skill_id);
  if (!deleted) return fail(deleted.error());
  if (auto inserted = db::insert_deployment(connection, row); !inserted) return inserted;
  return transaction->commit();
}

// Works in the order collision check, link, manifest, row, swap commit. The disk changes before
// the row exists, but stays reversible until the row is written.
Result<DeploymentOutcome> deploy_new(DeployEnv& env, Skill& skill,
                                     const records::AgentInstance& instance,
                                     const stdfs::path& skills_dir, bool replace_conflicts) {
  env.suppression.suppress_watcher_path(skills_dir);
  const stdfs::path target = skills_dir / skill.deploy_name;
  auto other = deployment_at_target_for_skill(env.connection, target, skill.id);
  if (!other) return fail(other.error());
  // Another skill's row blocks the target even when nothing is on disk there; returning now leaves
  // both disk and rows alone.
  if (*other && !replace_conflicts) return fail(install_collision_text(**other));

  const ReplacePolicy policy =
      replace_conflicts ? ReplacePolicy::ConfirmedOverwrite : ReplacePolicy::NoRecord;
  // The result carries the swap as well as the outcome, so each return before its commit takes the
  // new link away and restores an occupant that was set aside.
  auto pending = begin_link_deployment(skill.folder, skills_dir, skill.deploy_name, true, policy,
                                       env.links, env.ops);
  if (!pending) return fail(pending.error());
  // A link row needs the manifest too, for its deployed_hash. If the folder cannot be read, the
  // link just made is undone.
  const auto& manifest = skill.manifest();
  if (!manifest) return fail(manifest.error());

  const std::string now = records::now_rfc3339();
  DeploymentRecord row;
  row.id = uuid_text();
  row.library_skill_id = std::string(skill.id);
  // Path, mode and fallback reason are taken from what was really made, since a link that cannot
  // be created ends as a copy and later refreshes choose their route by this mode.
  row.target_path = path_text(pending->outcome.target_path);
  row.scope = records::DeploymentScope::AgentGlobal;
  row.agent_instance_id = instance.instance_id;
  row.tool_type = instance.tool_type;
  row.mode = pending->outcome.mode;
  row.deployed_hash = manifest->content_hash;
  row.health_status = DeploymentHealth::Ok;
  row.fallback_reason = pending->outcome.fallback_reason;
  row.last_checked_at = row.created_at = row.updated_at = now;
  // The inner optional tells whether another skill's row was found; if so, its removal and this
  // insert share one transaction.
  if (auto recorded = record_new_deployment(env.connection, row, other->has_value()); !recorded) {
    return fail(recorded.error());
  }
  pending->swap.commit();
  return deployed(row.id, row.target_path);
}

Result<DeploymentOutcome> deploy_to_instance(
    DeployEnv& env, Skill& skill, std::string_view instance_id,
    const std::unordered_map<std::string, DeploymentRecord>& rows, bool replace_conflicts,
    std::span<const records::AgentInstance> instances) {
  const auto instance =
      std::find_if(instances.begin(), instances.end(),
                   [&](const records::AgentInstance& i) { return i.instance_id == instance_id; });
  // This check comes before the row lookup, so an existing deployment of an instance that is not
  // detected is not refreshed either.
  if (instance == instances.end()) {
    return fail(fmt::format(msg::kInstanceNotDetected, instance_id));
  }
  auto skills_dir = agent_skill_dir_for_instance(instances, instance_id);
  if (!skills_dir) return fail(skills_dir.error());
  // The recorded mode picks the route, not what is on disk now. Neither refresh receives
  // replace_conflicts, so a confirmed overwrite still does not write over a copy with its own
  // changes.
  if (auto row = rows.find(std::string(instance_id)); row != rows.end()) {
    if (row->second.mode == DeploymentMode::Symlink)
      return refresh_link_row(env, row->second, skill);
    return refresh_copy_row(env, row->second, skill);
  }
  return deploy_new(env, skill, *instance, *skills_dir, replace_conflicts);
}

}  // namespace

std::unordered_map<std::string, DeploymentRecord> index_deployments_by_instance(
    std::vector<DeploymentRecord> rows) {
  std::unordered_map<std::string, DeploymentRecord> by_instance;
  for (DeploymentRecord& row : rows) {
    if (!row.agent_instance_id) continue;
    // The key is copied, not moved, because the stored record must keep its own agent_instance_id.
    std::string key = *row.agent_instance_id;
    by_instance.insert_or_assign(std::move(key), std::move(row));
  }
  return by_instance;
}

Result<std::vector<DeploymentOutcome>> deploy_to_agent_instances(
    DeployEnv& env, std::string_view library_skill_id, std::string_view rel_path,
    std::span<const std::string> instance_ids, bool replace_conflicts,
    std::span<const records::AgentInstance> instances) {
  auto folder = library_store::library_entity_path(env.library_root, rel_path);
  if (!folder) return fail(folder.error());
  // For "tools/lint" the slash is at 5, so the name starts at 6 and is "lint". Without a slash
  // rfind gives npos, npos + 1 wraps to 0, and the whole text is used.
  const std::string_view deploy_name = rel_path.substr(rel_path.rfind('/') + 1);
  auto rows = db::deployments_of_skill(env.connection, library_skill_id);
  if (!rows) return fail(rows.error());
  // The rows are read once, before the first target; the index is not updated as targets are
  // deployed.
  const auto by_instance = index_deployments_by_instance(std::move(*rows));

  // One Skill serves the whole loop, so its manifest is shared. It refers to the path inside
  // `folder`, which must stay alive until the loop ends.
  Skill skill{library_skill_id, *folder, deploy_name};
  std::vector<DeploymentOutcome> outcomes;
  outcomes.reserve(instance_ids.size());
  for (const std::string& instance_id : instance_ids) {
    // A target's error is turned into its own outcome and the loop goes on, so one failure does
    // not stop the remaining targets.
    outcomes.push_back(agent_outcome(
        instance_id,
        deploy_to_instance(env, skill, instance_id, by_instance, replace_conflicts, instances)));
  }
  return outcomes;
}

}  // namespace velmor::deploy
