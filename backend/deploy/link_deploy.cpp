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
#include "fs/staged_delete.h"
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

Result<LinkDeploymentOutcome> create_link_deployment(const stdfs::path& source,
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

  // The old target waits beside its home until the new one stands, so a failed link or copy
  // never leaves the target emptied or half-deleted.
  std::optional<fs::StagedEntry> aside;
  if (is_replaceable(*kind)) {
    auto staged = fs::stage_for_delete_in_parent(target, fs::kReplacePrefix, ops);
    if (!staged) return fail(staged.error());
    if (*staged) aside = fs::StagedEntry{target, **staged};
  }
  bool created = false;
  auto outcome =
      link_or_copy(Attempt{source, target_folder, target, copy_allowed}, links, ops, created);
  if (!outcome) {
    if (created) fs::remove_path_best_effort(target, ops);
    if (aside) fs::restore_staged_paths(std::span(&*aside, 1), ops);
    return outcome;
  }
  if (aside) fs::remove_path_best_effort(aside->staged, ops);
  return outcome;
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
