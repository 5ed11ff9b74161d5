// rebuild_deployment_link.
#include "deploy/link_rebuild.h"

#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "deploy/link_deploy.h"
#include "deploy/messages.h"
#include "deploy/target_swap.h"
#include "fs/messages.h"
#include "fs/target_guard.h"

namespace velmor::deploy {

namespace stdfs = std::filesystem;

// Two swaps are nested here: the outer one holds the old occupant, while the one inside
// relink_deployment_target starts from a target already cleared.
Result<RebuiltLink> rebuild_deployment_link(DeployEnv& env, const stdfs::path& library_folder,
                                            std::string_view content_hash,
                                            const records::DeploymentRecord& deployment,
                                            std::string_view prefix, Announce announce) {
  const stdfs::path target = deployment.target_path;
  const auto parent = path_parent(target);
  if (!parent) return fail(std::string(fs::msg::kTargetNoParent));
  const auto name = path_file_name(target);
  if (!name) return fail(std::string(msg::kTargetNoName));
  if (auto apart = fs::guard_source_target(library_folder, target, env.ops); !apart) {
    return fail(apart.error());
  }
  if (announce == Announce::Yes) env.suppression.suppress_watcher_path(target);

  // Must come before the relink. With the occupant moved away, the inner call finds the target
  // absent, so its NoRecord policy has no occupant to judge and its immediate commit cannot delete
  // the old one.
  auto swap = TargetSwap::begin(target, env.ops, prefix);
  if (!swap) return fail(swap.error());
  auto linked = relink_deployment_target(library_folder, *parent, name->native(),
                                         /*copy_allowed=*/false, env.links, env.ops);
  if (!linked) return fail(linked.error());  // `swap` moves the old occupant back
  // Set before the row is written, so that a failed write, which drops `swap`, also takes the new
  // link away.
  swap->made(TargetSwap::Made::Link);
  if (auto recorded = db::set_deployment_mode(env.connection, deployment.id, linked->mode,
                                              content_hash, std::nullopt);
      !recorded) {
    return fail(recorded.error());
  }
  // The aside path is copied into the result before keep_aside ends the swap's hold on it; from
  // then on the caller alone decides about the old occupant.
  RebuiltLink rebuilt{std::move(linked->target_path), swap->aside()};
  swap->keep_aside();
  return rebuilt;
}

}  // namespace velmor::deploy
