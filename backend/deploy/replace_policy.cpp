// deployment_conflict_message.
#include "deploy/replace_policy.h"

#include "deploy/messages.h"

namespace velmor::deploy {

// Turns the mode a record stores into the policy it grants, then weighs that policy against what
// stands at the target. Any mode other than Copy yields ExistingLink.
ReplacePolicy policy_for_record(records::DeploymentMode mode) {
  return mode == records::DeploymentMode::Copy ? ReplacePolicy::ExistingCopy
                                               : ReplacePolicy::ExistingLink;
}

std::optional<std::string_view> deployment_conflict_message(PathKind kind, ReplacePolicy policy) {
  if (policy == ReplacePolicy::ConfirmedOverwrite) return std::nullopt;
  switch (kind) {
    case PathKind::Absent:
    case PathKind::LinkToSource:
      return std::nullopt;
    case PathKind::ForeignLink:
      // A copy record does not cover a link: ExistingCopy meeting ForeignLink falls through to the
      // refusal below.
      if (policy == ReplacePolicy::ExistingLink || policy == ReplacePolicy::Adoption) {
        return std::nullopt;
      }
      return msg::kForeignLinkRefused;
    case PathKind::RealDir:
      if (policy == ReplacePolicy::ExistingCopy || policy == ReplacePolicy::Adoption) {
        return std::nullopt;
      }
      return msg::kRealDirRefused;
    case PathKind::RealFile:
      return msg::kRealFileRefused;
  }
  // Reached only for a kind no case names, which is refused.
  return msg::kRealFileRefused;
}

}  // namespace velmor::deploy
