// What a caller may replace at an occupied deployment target, and the refusal it gets otherwise.
#pragma once

#include <optional>
#include <string_view>

#include "deploy/link_inspect.h"
#include "records/enums.h"

namespace velmor::deploy {

enum class ReplacePolicy {
  ExistingCopy,        // a deployment record of mode copy owns the target
  ExistingLink,        // a deployment record of mode symlink owns the target
  NoRecord,            // nothing authorises replacing anything
  Adoption,            // the library takes over what is there: links and folders, never files
  ConfirmedOverwrite,  // the user confirmed overwriting; nothing is refused
};

// The policy of a target that a deployment record of `mode` owns.
ReplacePolicy policy_for_record(records::DeploymentMode mode);

// Absent when a target of `kind` may be used under `policy`; otherwise the refusal text:
// "目标是外部链接，部署记录未授权替换" (a foreign link without a link record or adoption),
// "目标是真实目录，无法证明属于本应用，拒绝覆盖" (a real folder under a link record or no
// record), "目标是真实文件，本应用从不部署裸文件，拒绝操作" (a real file, unless confirmed).
std::optional<std::string_view> deployment_conflict_message(PathKind kind, ReplacePolicy policy);

}  // namespace velmor::deploy
