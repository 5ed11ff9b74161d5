// The file side of preparing skills for upload: the manifest of every folder of a batch, built
// before any database work so that no lock is held while folders are walked and hashed.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "records/manifest.h"

namespace velmor::skill {

// One outcome per path, in the order of `paths`; a failing folder does not stop the others.
std::vector<Result<records::SkillManifest>> build_manifests_in_order(
    std::span<const std::string> paths);

}  // namespace velmor::skill
