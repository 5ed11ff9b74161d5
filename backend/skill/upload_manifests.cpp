// build_manifests_in_order.
#include "skill/upload_manifests.h"

#include "skill/manifest.h"

namespace velmor::skill {

std::vector<Result<records::SkillManifest>> build_manifests_in_order(
    std::span<const std::string> paths) {
  std::vector<Result<records::SkillManifest>> outcomes;
  outcomes.reserve(paths.size());
  for (const std::string& path : paths) outcomes.push_back(build_skill_manifest(path));
  return outcomes;
}

}  // namespace velmor::skill
