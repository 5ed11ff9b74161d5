// Attribution rows: the cloud identity that one signed-in account gives a library skill (which
// cloud skill in which workspace, the sync baseline and the newest cloud version seen). Rows of
// different owners never see each other.
//
// Every function borrows the caller's connection (DB lock held), opens no transaction, prepares
// its statement anew and returns the engine's error unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/attribution_record.h"
#include "records/enums.h"

namespace velmor::db {

// The column list every lookup selects, for the `{}` of a statement template.
inline constexpr std::string_view ATTRIBUTION_COLUMNS =
    "library_skill_id, owner_user_id, cloud_skill_id, workspace_id, workspace_type, "
    "base_version, base_hash, latest_cloud_version, latest_cloud_hash, created_at, updated_at, "
    "listing_hash";

// Maps a row of ATTRIBUTION_COLUMNS; a workspace_type text that no CloudWorkspaceType has fails
// with the conversion error of column 4 ("未知工作区类型: {}").
Result<records::AttributionRecord> map_attribution_row(const Row& row);

// The owner's link of the skill; none is an absent result, even when other owners link it.
Result<std::optional<records::AttributionRecord>> attribution_of(Connection& connection,
                                                                 std::string_view library_skill_id,
                                                                 std::string_view owner_user_id);
// All owners' links of one skill, oldest first, ties by workspace id.
Result<std::vector<records::AttributionRecord>> attributions_of_skill(
    Connection& connection, std::string_view library_skill_id);
// The owner's links keyed by library skill id (no order).
Result<std::unordered_map<std::string, records::AttributionRecord>> attributions_of_owner(
    Connection& connection, std::string_view owner_user_id);
// For each linked skill, the workspaces any owner links it into, ascending and without repeats.
Result<std::unordered_map<std::string, std::vector<std::string>>> attribution_workspace_pairs(
    Connection& connection);

// What the upsert writes: the link of (library_skill_id, owner_user_id) to a cloud skill, with
// one cloud version as both baseline and newest.
struct AttributionUpsert {
  std::string library_skill_id;
  std::string owner_user_id;
  std::string cloud_skill_id;
  std::string workspace_id;
  records::CloudWorkspaceType workspace_type = records::CloudWorkspaceType::Personal;
  std::string version_id;
  std::string content_hash;
};

// Creates the link, or gives the existing link of the same skill and owner the new cloud
// identity, baseline and newest version; created_at and listing_hash stay. Every workspace type
// is stored, "creator" included. Linking a cloud skill that the owner already links to another
// skill fails on the owner's uniqueness and leaves the existing link.
Result<void> upsert_attribution_row(Connection& connection, const AttributionUpsert& link);

// Records the newest cloud version of one link.
Result<void> set_attribution_latest(Connection& connection, std::string_view library_skill_id,
                                    std::string_view owner_user_id, std::string_view version_id,
                                    std::string_view content_hash);
// Records the newest cloud version on every owner's link to `cloud_skill_id`.
Result<void> set_latest_of_cloud_skill(Connection& connection, std::string_view cloud_skill_id,
                                       std::string_view version_id, std::string_view content_hash);
// Moves the baseline to the observed version on the links to `cloud_skill_id` whose library
// skill already holds exactly that content and whose baseline differs from it.
Result<void> catch_up_attribution_baseline(Connection& connection, std::string_view cloud_skill_id,
                                           std::string_view version_id,
                                           std::string_view content_hash);
// Records the listing last synced for one link.
Result<void> set_attribution_listing_hash(Connection& connection, std::string_view library_skill_id,
                                          std::string_view owner_user_id,
                                          std::string_view listing_hash);
// Removes one owner's link.
Result<void> clear_attribution(Connection& connection, std::string_view library_skill_id,
                               std::string_view owner_user_id);
// Removes every owner's link of the skill (part of deleting the skill).
Result<void> clear_attributions_of_skill(Connection& connection, std::string_view library_skill_id);

}  // namespace velmor::db
