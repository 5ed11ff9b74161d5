// Writers of the library records. The database rows carry no field list of their own, so their
// keys are written here one by one, in the order the web interface reads them.
#include "records/library_records.h"

#include <string_view>

#include "records/db_timestamp.h"
#include "records/record_write.h"

namespace velmor::records {
namespace {

// Turns each record into one JSON object through the same steps: open the object, write its keys
// in a fixed order through member(), close it. member() leaves the form of a value to the
// JsonWrite specialization for its type, so nested records, lists and optionals need no special
// code here. The skill's keys sit in a helper without braces because two writers share them. The
// key texts and their order are the output format, so changing one changes what readers receive.
template <class T>
void member(JsonOut& out, std::string_view key, const T& value) {
  // The key must come first: it writes any comma and marks the writer so that the value adds none
  // of its own.
  out.key(key);
  write_json(out, value);
}

// The library skill's keys without braces: they also open every list item.
void write_skill_members(JsonOut& out, const db::LibrarySkillRecord& r) {
  member(out, "id", r.id);
  member(out, "slug", r.slug);
  member(out, "relPath", r.rel_path);
  member(out, "title", r.title);
  member(out, "description", r.description);
  member(out, "version", r.version);
  member(out, "icon", r.icon);
  member(out, "iconBlobRef", r.icon_blob_ref);
  member(out, "iconSource", r.icon_source);
  member(out, "contentHash", r.content_hash);
  member(out, "manifestJson", r.manifest_json);
  member(out, "displayName", r.display_name);
  member(out, "displayDescription", r.display_description);
  member(out, "displayVersion", r.display_version);
  member(out, "tags", r.tags);
  // The wrapper type selects the timestamp writer; passing the bare field would pick the writer of
  // its stored type and skip that conversion.
  member(out, "createdAt", DbTimestamp{r.created_at});
  member(out, "updatedAt", DbTimestamp{r.updated_at});
}

}  // namespace

// Adds only the braces, so a skill written alone and a skill inside a list item cannot drift apart
// in their keys.
void JsonWrite<db::LibrarySkillRecord>::write(JsonOut& out, const db::LibrarySkillRecord& value) {
  out.begin_object();
  write_skill_members(out, value);
  out.end_object();
}

void JsonWrite<db::AttributionRecord>::write(JsonOut& out, const db::AttributionRecord& r) {
  out.begin_object();
  member(out, "librarySkillId", r.library_skill_id);
  member(out, "ownerUserId", r.owner_user_id);
  member(out, "cloudSkillId", r.cloud_skill_id);
  member(out, "workspaceId", r.workspace_id);
  member(out, "workspaceType", r.workspace_type);
  member(out, "baseVersion", r.base_version);
  member(out, "baseHash", r.base_hash);
  member(out, "latestCloudVersion", r.latest_cloud_version);
  member(out, "latestCloudHash", r.latest_cloud_hash);
  member(out, "listingHash", r.listing_hash);
  // Both times go out without the DbTimestamp wrapper, unlike the skill's own.
  member(out, "createdAt", r.created_at);
  member(out, "updatedAt", r.updated_at);
  out.end_object();
}

void JsonWrite<db::DeploymentRecord>::write(JsonOut& out, const db::DeploymentRecord& r) {
  out.begin_object();
  member(out, "id", r.id);
  member(out, "librarySkillId", r.library_skill_id);
  member(out, "targetPath", r.target_path);
  member(out, "scope", r.scope);
  member(out, "agentInstanceId", r.agent_instance_id);
  member(out, "toolType", r.tool_type);
  member(out, "projectId", r.project_id);
  member(out, "projectRoot", r.project_root);
  member(out, "mode", r.mode);
  member(out, "deployedHash", r.deployed_hash);
  member(out, "healthStatus", r.health_status);
  member(out, "fallbackReason", r.fallback_reason);
  member(out, "lastError", r.last_error);
  member(out, "lastCheckedAt", r.last_checked_at);
  member(out, "createdAt", r.created_at);
  member(out, "updatedAt", r.updated_at);
  out.end_object();
}

void JsonWrite<db::LocalVersionRecord>::write(JsonOut& out, const db::LocalVersionRecord& r) {
  out.begin_object();
  member(out, "id", r.id);
  member(out, "skillPath", r.skill_path);
  member(out, "versionNo", r.version_no);
  member(out, "contentHash", r.content_hash);
  member(out, "manifest", r.manifest);
  member(out, "createdAt", r.created_at);
  out.end_object();
}

// Yields the skill's 17 keys followed by nine more in a single object.
void JsonWrite<LibrarySkillListItem>::write(JsonOut& out, const LibrarySkillListItem& item) {
  out.begin_object();
  // Called between the braces rather than through write_json, which would open a second object
  // where a key is expected.
  write_skill_members(out, item.skill);
  // With no link the key is still written, with null as its value.
  member(out, "attribution", item.attribution);
  member(out, "attributionWorkspaceIds", item.attribution_workspace_ids);
  member(out, "actionState", item.action_state);
  member(out, "listingSyncState", item.listing_sync_state);
  member(out, "source", item.source);
  member(out, "libraryPath", item.library_path);
  member(out, "createdAtMs", item.created_at_ms);
  member(out, "modifiedAtMs", item.modified_at_ms);
  // A skill without deployments gives an empty array, not null.
  member(out, "deployments", item.deployments);
  out.end_object();
}

// Nests the two parts under their own keys, unlike the flat list item above, so equal key names
// inside them do not clash.
void JsonWrite<PreparedSkillUpload>::write(JsonOut& out, const PreparedSkillUpload& value) {
  out.begin_object();
  member(out, "manifest", value.manifest);
  member(out, "localVersion", value.local_version);
  out.end_object();
}

}  // namespace velmor::records
