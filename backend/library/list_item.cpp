// The derived states of a library list entry.
#include "library/list_item.h"

#include "library/listing_hash.h"

namespace velmor::library {

using records::ActionState;
using records::AttributionRecord;

// Derives the states of a list entry from the skill and its optional link, then assembles the
// entry. The listing state follows the display data and the action state follows the content hash,
// so an entry can be Stale and Idle at once. A missing link is a normal case for each derivation,
// not an error.
records::ListingSyncState listing_sync_state(const std::optional<AttributionRecord>& link,
                                             std::string_view listing_hash) {
  if (!link) return records::ListingSyncState::NotUploaded;
  if (!link->listing_hash || *link->listing_hash == listing_hash) {
    return records::ListingSyncState::Synced;
  }
  return records::ListingSyncState::Stale;
}

ActionState action_state(const std::optional<AttributionRecord>& link,
                         std::string_view local_hash) {
  if (!link) return ActionState::CanUpload;
  // With base A and cloud A, local B gives CanUpload. With base A and cloud C, local A gives
  // CanUpdate and local B gives Conflict. Local and cloud are not compared with each other, so
  // local C with cloud C and base A is still Conflict.
  const bool local_is_base = local_hash == link->base_hash;
  const bool base_is_latest = link->base_hash == link->latest_cloud_hash;
  if (local_is_base) return base_is_latest ? ActionState::Idle : ActionState::CanUpdate;
  return base_is_latest ? ActionState::CanUpload : ActionState::Conflict;
}

records::LibrarySkillSource skill_source(const std::optional<AttributionRecord>& link) {
  if (!link) return records::LibrarySkillSource::Local;
  return link->workspace_type == records::CloudWorkspaceType::Personal
             ? records::LibrarySkillSource::Personal
             : records::LibrarySkillSource::Team;
}

records::LibrarySkillListItem build_list_item(ListItemParts parts) {
  records::LibrarySkillListItem item;
  // The three derivations read parts.skill and parts.link, so they must run before the moves
  // below, which may leave the hashes they compare empty.
  item.listing_sync_state = listing_sync_state(parts.link, compute_listing_hash(parts.skill));
  item.action_state = action_state(parts.link, parts.skill.content_hash);
  item.source = skill_source(parts.link);
  item.skill = std::move(parts.skill);
  item.attribution = std::move(parts.link);
  item.attribution_workspace_ids = std::move(parts.workspace_ids);
  item.library_path = std::move(parts.library_path);
  item.created_at_ms = parts.created_at_ms;
  item.modified_at_ms = parts.modified_at_ms;
  item.deployments = std::move(parts.deployments);
  return item;
}

}  // namespace velmor::library
