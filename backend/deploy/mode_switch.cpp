// apply_mode_switch in both directions.
#include "deploy/mode_switch.h"

#include "base/path_compare.h"
#include "db/deployment_rows.h"
#include "db/operation_journal.h"
#include "deploy/link_deploy.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "deploy/replace_policy.h"
#include "deploy/skill_deployment.h"
#include "deploy/target_lookup.h"
#include "deploy/target_swap.h"
#include "fs/durable_content.h"
#include "fs/messages.h"
#include "fs/staged_delete.h"
#include "fs/target_guard.h"
#include "library_store/library_layout.h"
#include "library_store/skill_copy.h"
#include "skill/manifest.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;

// What both directions need, gathered by apply_mode_switch. The first three members are references
// to that function's locals, so a Switch must not outlive the call; the path parts are its own
// copies. For a target "/a/skills/foo", parent is "/a/skills" and name is "foo", which lets the
// new copy or link be made under the old name.
struct Switch {
  const records::DeploymentRecord& row;
  const stdfs::path& library_folder;
  const std::string& library_hash;
  stdfs::path target;
  stdfs::path parent;
  std::string name;
};

// The new mode is recorded: the old target is deleted, and a failure to delete it is answered.
Result<void> finish(DeployEnv& env, TargetSwap& swap, DeploymentMode mode, const Switch& s) {
  // The row is written while the old target still waits aside, so a refused write can be undone on
  // disk. The hash is the library's in both directions: a fresh copy was made from that folder,
  // and a link leads to it.
  if (auto recorded =
          db::set_deployment_mode(env.connection, s.row.id, mode, s.library_hash, std::nullopt);
      !recorded) {
    return fail(recorded.error());  // `swap` takes the new target away and puts the old back
  }
  // Reached only after the row holds the new mode; until then the old target has to stay available
  // for putting back.
  const auto aside = swap.aside();
  swap.keep_aside();
  if (!aside) return {};
  fs::make_durable(s.target, env.ops);
  return fs::remove_snapshot(*aside, env.ops);
  return {};
}

Result<void> to_copy(DeployEnv& env, const Switch& s) {
  const auto kind = inspect_link(s.target, s.library_folder, env.ops);
  if (!kind) return fail(kind.error());
  // A missing link has nothing to lose and a correct one only leads to the library, so both may
  // give way to a copy. Other kinds could hold or point to content the library does not have.
  if (*kind != PathKind::Absent && *kind != PathKind::LinkToSource) {
    return fail(std::string(msg::kSwitchLinkBroken));
  }
  auto swap = TargetSwap::begin(s.target, env.ops, fs::kSwitchPrefix);
  if (!swap) return fail(swap.error());
  auto copied = library_store::copy_skill_into_dir(s.library_folder, s.parent, s.name, env.ops);
  if (!copied) return fail(copied.error());
  // Called only after the copy succeeded and before finish, so that a failed row write also takes
  // the new folder away. If the copy fails, the swap has no new folder noted as its own.
  swap->made(TargetSwap::Made::Folder);
  return finish(env, *swap, DeploymentMode::Copy, s);
}

Result<void> to_link(DeployEnv& env, const Switch& s) {
  auto copy = skill::build_skill_manifest(s.target);
  if (!copy) return fail(copy.error());
  // The comparison is with the library as it is now, not with the row's deployed_hash. A copy left
  // behind by a library update is therefore refused too, even if nobody edited it.
  if (copy->content_hash != s.library_hash) return fail(std::string(msg::kSwitchCopyDiffers));
  // Equal content is not enough: the kind of thing standing at the target must also be one that
  // the ExistingCopy policy lets go.
  const auto kind = inspect_link(s.target, std::nullopt, env.ops);
  if (!kind) return fail(kind.error());
  if (auto refusal = deployment_conflict_message(*kind, ReplacePolicy::ExistingCopy)) {
    return fail(std::string(*refusal));
  }
  // Checked while the copy is still in place, before the swap moves anything.
  if (auto apart = fs::guard_source_target(s.library_folder, s.target, env.ops); !apart) {
    return fail(apart.error());
  }
  auto swap = TargetSwap::begin(s.target, env.ops, fs::kSwitchPrefix);
  if (!swap) return fail(swap.error());
  auto linked = relink_deployment_target(s.library_folder, s.parent, s.name,
                                         /*copy_allowed=*/false, env.links, env.ops);
  if (!linked) return fail(linked.error());
  swap->made(TargetSwap::Made::Link);
  // Records the mode that the linking call reports; with copy_allowed false it fails instead of
  // falling back to a copy.
  return finish(env, *swap, linked->mode, s);
}

}  // namespace

Result<void> apply_mode_switch(DeployEnv& env, std::string_view library_skill_id,
                               std::string_view deployment_id, DeploymentMode mode) {
  auto found = find_skill_deployment(env.connection, library_skill_id, deployment_id);
  if (!found) return fail(found.error());
  const records::DeploymentRecord& row = found->deployment;
  // Returns before the library folder is looked at, so asking for the current mode succeeds even
  // when that folder is missing or unreadable.
  if (row.mode == mode) return {};
  auto folder = library_store::library_entity_path(env.library_root, found->skill.rel_path);
  if (!folder) return fail(folder.error());
  auto manifest = skill::build_skill_manifest(*folder);
  if (!manifest) return fail(manifest.error());
  const std::string library_hash = take_content_hash(std::move(*manifest));

  const stdfs::path target = row.target_path;
  const auto parent = path_parent(target);
  if (!parent) return fail(std::string(fs::msg::kTargetNoParent));
  const auto name = path_file_name(target);
  if (!name) return fail(std::string(msg::kTargetNoName));
  // Must precede the moves made by to_copy and to_link, or the watcher could report the switch as
  // an outside change.
  env.suppression.suppress_watcher_path(target);

  const Switch s{row, *folder, library_hash, target, *parent, name->native()};
  return mode == DeploymentMode::Copy ? to_copy(env, s) : to_link(env, s);
}

Result<void> apply_mode_switch_journaled(DeployEnv& env, std::string_view library_skill_id,
                                         std::string_view deployment_id, DeploymentMode mode) {
  db::LibraryOperation operation{
      .operation_type = std::string(db::operation_types::kLibraryModeSwitch),
      .library_skill_id = std::string(library_skill_id),
      .source_path = std::string(deployment_id),
      .target_path = std::string(records::enum_text(mode))};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The switch is evaluated before the finishing call is entered, so the journal row closes with
  // its actual result.
  return db::finish_library_operation(env.connection, *journal,
                                      apply_mode_switch(env, library_skill_id, deployment_id, mode),
                                      db::operation_phases::kDatabaseCommitted);
}

}  // namespace velmor::deploy
