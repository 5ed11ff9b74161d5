// Snapshots of a library skill into a workspace.
#include "cloud/workspace_snapshot.h"

#include "cloud/messages.h"
#include "db/library_skill_rows.h"
#include "library/snapshot_publish.h"

namespace velmor::cloud {

// Settles on one library skill id, either the one given or the one found through the owner's cloud
// link, and hands it with the workspace to the snapshot publishing, whose result is returned
// unchanged.
Result<records::SnapshotPublishResult> snapshot_library_skill_to_workspace(
    const library::SpaceEnv& env, const SnapshotSource& source, std::string_view workspace_id) {
  std::string source_id;
  // Presence decides, not content: an id that is given but empty is still used.
  if (source.library_skill_id) {
    source_id = *source.library_skill_id;
  } else {
    if (!source.owner_user_id || !source.cloud_skill_id) {
      return fail(std::string(msg::kSnapshotSourceMissing));
    }
    auto linked = db::library_skill_by_cloud_identity(env.connection, *source.owner_user_id,
                                                      *source.cloud_skill_id);
    // The outer result carries a failed query, the inner empty value a query that worked and found
    // no link.
    if (!linked) return fail(linked.error());
    if (!*linked) return fail(std::string(msg::kSnapshotNoAttribution));
    source_id = (*linked)->id;
  }
  return library::publish_snapshot_to_space(env, source_id, workspace_id);
}

}  // namespace velmor::cloud
