// Preparing skill folders for upload: the manifest of every folder of a batch is built first,
// without the database, so that no lock is held while folders are walked and hashed; then each
// manifest gets its recorded local version under the lock.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/library_records.h"
#include "records/manifest.h"

namespace velmor::skill {

// One outcome per path, in the order of `paths` (texts from outside, see
// build_skill_manifest_from_text); a failing folder does not stop the others.
std::vector<Result<records::SkillManifest>> build_manifests_in_order(
    std::span<const std::string> paths);

// Pairs each manifest with its local version (recording a new one for new content), in order.
// The first failed manifest or version write ends the batch with its text; versions recorded
// before it stay. Requires: DB lock held.
Result<std::vector<records::PreparedSkillUpload>> record_upload_versions(
    db::Connection& connection, std::vector<Result<records::SkillManifest>> manifests);

}  // namespace velmor::skill
