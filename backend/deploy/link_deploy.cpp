// create_link_deployment and relink_deployment_target.
#include "deploy/link_deploy.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "deploy/link_inspect.h"
#include "deploy/messages.h"
#include "fs/folder_copy.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "fs/target_guard.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;

struct Attempt {
  const stdfs::path& source;
  const stdfs::path& target_folder;
  const stdfs::path& target;
  bool copy_allowed;
};

// Tries the link, the junction and the copy in turn. `created` tells whether this call made the
// folder at the target, which a failed copy must take away again.
Result<LinkDeploymentOutcome> link_or_copy(const Attempt& at, platform::LinkOps& links,
                                           platform::FileOps& ops, bool& created) {
  // An agent's skills folder may not exist before its first skill; a link needs its parent. A
  // failure here shows in the attempts below, and the copy reports it by name.
  (void)fs::make_dirs(at.target_folder, ops);
  const auto symlinked = links.create_dir_symlink(at.source, at.target);
  if (symlinked) return LinkDeploymentOutcome{at.target, DeploymentMode::Symlink, std::nullopt};
  const auto junction = links.create_junction(at.source, at.target);
  if (junction) return LinkDeploymentOutcome{at.target, DeploymentMode::Symlink, std::nullopt};
  const std::string symlink_error = io_error_text(symlinked.error());
  const std::string junction_error = io_error_text(junction.error());
  if (!at.copy_allowed) {
    return fail(fmt::format(msg::kLinkDeploymentFailed, symlink_error, junction_error));
  }
  if (auto made = fs::make_dirs(at.target_folder, ops); !made) {
    return fail(fmt::format(fs::msg::kCreateTargetDirFailed, path_text(at.target_folder),
                            io_error_text(made.error())));
  }
  // Whatever is already at the target (a real file the user agreed to overwrite) is left for the
  // copy to fail on; only a folder made here is ours to take away.
  created = ops.make_dir(at.target).has_value();
  if (auto copied = fs::copy_dir_recursive(at.source, at.target, ops); !copied)
    return fail(copied.error());
  return LinkDeploymentOutcome{
      at.target, DeploymentMode::Copy,
      fmt::format(msg::kLinkFallbackReason, symlink_error, junction_error)};
}

bool is_replaceable(PathKind kind) {
  return kind == PathKind::LinkToSource || kind == PathKind::ForeignLink ||
         kind == PathKind::RealDir;
}

}  // namespace

Result<PendingLinkDeployment> begin_link_deployment(const stdfs::path& source,
                                                    const stdfs::path& target_folder,
                                                    std::string_view name, bool copy_allowed,
                                                    ReplacePolicy policy, platform::LinkOps& links,
                                                    platform::FileOps& ops) {
  const stdfs::path target = target_folder / name;
  const auto kind = inspect_link(target, source, ops);
  if (!kind) return fail(kind.error());
  if (const auto refusal = deployment_conflict_message(*kind, policy)) {
    return fail(std::string(*refusal));
  }
  if (auto apart = fs::guard_source_target(source, target, ops); !apart) return fail(apart.error());

  // The old target waits beside its home until the new one is recorded, so a failed link, copy
  // or row never leaves the target emptied or half-deleted.
  auto swap = is_replaceable(*kind) ? TargetSwap::begin(target, ops)
                                    : Result<TargetSwap>(TargetSwap::untouched(target, ops));
  if (!swap) return fail(swap.error());
  bool created = false;
  auto outcome =
      link_or_copy(Attempt{source, target_folder, target, copy_allowed}, links, ops, created);
  if (!outcome) {
    if (created) fs::remove_path_best_effort(target, ops);
    return fail(outcome.error());  // `swap` puts the old target back
  }
  swap->made(outcome->mode == DeploymentMode::Symlink ? TargetSwap::Made::Link
                                                      : TargetSwap::Made::Folder);
  return PendingLinkDeployment{std::move(*outcome), std::move(*swap)};
}

Result<LinkDeploymentOutcome> create_link_deployment(const stdfs::path& source,
                                                     const stdfs::path& target_folder,
                                                     std::string_view name, bool copy_allowed,
                                                     ReplacePolicy policy, platform::LinkOps& links,
                                                     platform::FileOps& ops) {
  auto pending =
      begin_link_deployment(source, target_folder, name, copy_allowed, policy, links, ops);
  if (!pending) return fail(pending.error());
  pending->swap.commit();
  return std::move(pending->outcome);
}

Result<RelinkedTarget> relink_deployment_target(const stdfs::path& source,
                                                const stdfs::path& target_folder,
                                                std::string_view name, bool copy_allowed,
                                                platform::LinkOps& links, platform::FileOps& ops) {
  auto outcome = create_link_deployment(source, target_folder, name, copy_allowed,
                                        ReplacePolicy::NoRecord, links, ops);
  if (!outcome) return fail(outcome.error());
  return RelinkedTarget{std::move(outcome->target_path), outcome->mode};
}

}  // namespace velmor::deploy
