// copy_status_from_hashes.
#include "deploy/copy_status.h"

namespace velmor::deploy {

using records::DeploymentHealth;

// Compares hashes only and touches neither disk nor database, so callers must supply current
// values.
DeploymentHealth copy_status_from_hashes(std::optional<std::string_view> copy_hash,
                                         std::string_view deployed_hash,
                                         std::string_view library_hash) {
  if (!copy_hash) return DeploymentHealth::TargetMissing;
  if (*copy_hash == deployed_hash) {
    return library_hash == deployed_hash ? DeploymentHealth::Ok : DeploymentHealth::Behind;
  }
  // With recorded A and both copy and library at B, the result is Ok; tested later, this case
  // would come out as Diverged.
  if (*copy_hash == library_hash) return DeploymentHealth::Ok;
  if (library_hash == deployed_hash) return DeploymentHealth::LocallyModified;
  return DeploymentHealth::Diverged;
}

}  // namespace velmor::deploy
