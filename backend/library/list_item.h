// One entry of the library list as the page shows it: the skill's row with its deployments, the
// signed-in account's link, and what the page derives its buttons and badges from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/attribution_record.h"
#include "records/enums.h"
#include "records/library_records.h"

namespace velmor::library {

// "not_uploaded" without a link; "synced" when the link records no listing hash (links made
// before the hash was kept) or the one given; else "stale".
records::ListingSyncState listing_sync_state(const std::optional<records::AttributionRecord>& link,
                                             std::string_view listing_hash);

// From the local content hash, the link's base hash and its newest cloud hash, compared as exact
// texts: "can_upload" without a link or when only the local content moved on, "idle" when all
// three agree, "can_update" when only the cloud moved on, "conflict" when both did.
records::ActionState action_state(const std::optional<records::AttributionRecord>& link,
                                  std::string_view local_hash);

// "local" without a link, "personal" for a personal workspace, "team" for any other.
records::LibrarySkillSource skill_source(const std::optional<records::AttributionRecord>& link);

// What a list entry is made of.
struct ListItemParts {
  records::LibrarySkillRecord skill;
  std::vector<records::DeploymentRecord> deployments;
  std::optional<records::AttributionRecord> link;
  std::vector<std::string> workspace_ids;
  std::string library_path;
  std::optional<uint64_t> created_at_ms;
  std::optional<uint64_t> modified_at_ms;
};

// The entry, with the listing hash computed from the skill as given.
records::LibrarySkillListItem build_list_item(ListItemParts parts);

}  // namespace velmor::library
