// Deploying a library skill into an agent's skill folder as a directory link to its library
// folder, or, when links cannot be made and the caller allows it, as a plain copy.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "deploy/replace_policy.h"
#include "deploy/target_swap.h"
#include "platform/file_ops.h"
#include "platform/link_ops.h"
#include "records/enums.h"

namespace velmor::deploy {

struct LinkDeploymentOutcome {
  std::filesystem::path target_path;
  records::DeploymentMode mode = records::DeploymentMode::Symlink;
  // Only with mode copy: "symlink_failed: {}; junction_failed: {}" with both link errors.
  std::optional<std::string> fallback_reason;
};

// A deployment standing at its target before the caller has recorded it. `swap` holds the old
// occupant aside: commit it once the deployment is recorded; dropping it instead removes the new
// link or copy and puts the old occupant back.
struct PendingLinkDeployment {
  LinkDeploymentOutcome outcome;
  TargetSwap swap;
};

// Deploys `source` at `target_folder`/`name`. Refuses, changing nothing, with inspect_link's
// text, the refusal of `policy` for what occupies the target, or guard_source_target's texts.
// An occupied target that may be replaced (a link, or a real folder) is first moved aside to a
// hidden ".velmor-replace-<uuid>-<name>" sibling. Then `target_folder` is created with its
// missing parents (a failure is left to the attempts), a symbolic link storing `source` as passed
// is tried, then a junction; when both fail, either the error
// "无法创建链接部署（软链失败：{}；junction 失败：{}）" or, with `copy_allowed`, `target_folder`
// is created ("无法创建目标目录 {}: {}") and the source copied to the target. On any failure
// after the old target was moved aside, what this call created at the target is removed and
// the old target moved back without replacing anything. A real file is never moved or removed.
Result<PendingLinkDeployment> begin_link_deployment(
    const std::filesystem::path& source, const std::filesystem::path& target_folder,
    std::string_view name, bool copy_allowed, ReplacePolicy policy,
    platform::LinkOps& links = platform::system_link_ops(),
    platform::FileOps& ops = platform::system_file_ops());

// begin_link_deployment committed at once: the old occupant is deleted as soon as the new link or
// copy stands.
Result<LinkDeploymentOutcome> create_link_deployment(
    const std::filesystem::path& source, const std::filesystem::path& target_folder,
    std::string_view name, bool copy_allowed, ReplacePolicy policy,
    platform::LinkOps& links = platform::system_link_ops(),
    platform::FileOps& ops = platform::system_file_ops());

struct RelinkedTarget {
  std::filesystem::path target_path;
  records::DeploymentMode mode = records::DeploymentMode::Symlink;
};

// create_link_deployment with the policy NoRecord, without the fallback reason.
Result<RelinkedTarget> relink_deployment_target(
    const std::filesystem::path& source, const std::filesystem::path& target_folder,
    std::string_view name, bool copy_allowed,
    platform::LinkOps& links = platform::system_link_ops(),
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::deploy
