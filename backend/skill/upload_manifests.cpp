// build_manifests_in_order and record_upload_versions.
#include "skill/upload_manifests.h"

#include "db/local_version_rows.h"
#include "skill/manifest.h"

namespace velmor::skill {

// Turns a batch of skill folder paths into upload records in two passes. The first keeps one
// Result per path, failures included, so the second, which takes over that vector, meets them in
// path order and stops at the first.
std::vector<Result<records::SkillManifest>> build_manifests_in_order(
    std::span<const std::string> paths) {
  std::vector<Result<records::SkillManifest>> outcomes;
  outcomes.reserve(paths.size());
  for (const std::string& path : paths) outcomes.push_back(build_skill_manifest_from_text(path));
  return outcomes;
}

Result<std::vector<records::PreparedSkillUpload>> record_upload_versions(
    db::Connection& connection, std::vector<Result<records::SkillManifest>> manifests) {
  std::vector<records::PreparedSkillUpload> prepared;
  prepared.reserve(manifests.size());
  for (auto& manifest : manifests) {
    if (!manifest) return fail(manifest.error());
    // Has to run before the push_back below, which moves the manifest's content away.
    auto version = db::record_local_skill_version(connection, *manifest);
    if (!version) return fail(version.error());
    prepared.push_back({std::move(*manifest), std::move(*version)});
  }
  return prepared;
}

}  // namespace velmor::skill
