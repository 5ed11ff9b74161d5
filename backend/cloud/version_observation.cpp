// observe_library_cloud_versions.
#include "cloud/version_observation.h"

#include "db/attribution_rows.h"

namespace velmor::cloud {

// Walks the observations once and makes two writes for each, the observed version first and the
// baseline catch-up after it, and stops at the first version write that fails.
Result<void> observe_library_cloud_versions(
    db::Connection& connection, std::span<const records::LibraryCloudObservation> observations) {
  for (const records::LibraryCloudObservation& seen : observations) {
    if (auto recorded = db::set_latest_of_cloud_skill(connection, seen.cloud_skill_id,
                                                      seen.latest_version, seen.latest_hash);
        !recorded) {
      return recorded;
    }
    (void)db::catch_up_attribution_baseline(connection, seen.cloud_skill_id, seen.latest_version,
                                            seen.latest_hash);
  }
  // An empty span comes straight here, so having nothing to record counts as success.
  return {};
}

}  // namespace velmor::cloud
