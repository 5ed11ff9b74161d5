// The records with which the library is shown to the web interface: one list item per library
// skill (the skill's row, its account link, its deployments and what the list derives), and the
// prepared upload of a skill folder with its recorded local version. They are written only.
//
// The library skill's own times go through serialize_db_timestamp; every other stored time
// (attributions, deployments, local versions) is written exactly as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/attribution_record.h"
#include "records/deployment_record.h"
#include "records/enums.h"
#include "records/library_skill_record.h"
#include "records/local_version_record.h"
#include "records/manifest.h"
#include "records/record_fields.h"

namespace velmor::records {

// One library skill as the library list shows it: the skill's keys, then the nine keys below,
// all in one flat object of 26 keys.
struct LibrarySkillListItem {
  LibrarySkillRecord skill;
  // The link of the account the list was asked for; none when that account has no link.
  std::optional<AttributionRecord> attribution;
  // The workspaces any account on this computer links the skill into.
  std::vector<std::string> attribution_workspace_ids;
  ActionState action_state = ActionState::Idle;
  ListingSyncState listing_sync_state = ListingSyncState::NotUploaded;
  LibrarySkillSource source = LibrarySkillSource::Local;
  // The skill folder's absolute path.
  std::string library_path;
  // Milliseconds since the Unix epoch; none when the folder's times cannot be read.
  std::optional<uint64_t> created_at_ms;
  std::optional<uint64_t> modified_at_ms;
  std::vector<DeploymentRecord> deployments;

  static constexpr auto json_fields() {
    return std::tuple{
        flattened(&LibrarySkillListItem::skill),
        field("attribution", &LibrarySkillListItem::attribution),
        field("attributionWorkspaceIds", &LibrarySkillListItem::attribution_workspace_ids),
        field("actionState", &LibrarySkillListItem::action_state),
        field("listingSyncState", &LibrarySkillListItem::listing_sync_state),
        field("source", &LibrarySkillListItem::source),
        field("libraryPath", &LibrarySkillListItem::library_path),
        field("createdAtMs", &LibrarySkillListItem::created_at_ms),
        field("modifiedAtMs", &LibrarySkillListItem::modified_at_ms),
        field("deployments", &LibrarySkillListItem::deployments)};
  }
};

// A folder prepared for upload: the manifest just built and the version recorded for it.
struct PreparedSkillUpload {
  SkillManifest manifest;
  LocalVersionRecord local_version;

  static constexpr auto json_fields() {
    return std::tuple{field("manifest", &PreparedSkillUpload::manifest),
                      field("localVersion", &PreparedSkillUpload::local_version)};
  }
};

}  // namespace velmor::records
