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
#include <vector>

#include "db/attribution_rows.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/local_version_rows.h"
#include "records/enums.h"
#include "records/json_write.h"
#include "records/manifest.h"

namespace velmor::records {

// One library skill as the library list shows it: the skill's keys, then the nine keys below,
// all in one flat object of 26 keys.
struct LibrarySkillListItem {
  db::LibrarySkillRecord skill;
  // The link of the account the list was asked for; none when that account has no link.
  std::optional<db::AttributionRecord> attribution;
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
  std::vector<db::DeploymentRecord> deployments;
};

// A folder prepared for upload: the manifest just built and the version recorded for it.
struct PreparedSkillUpload {
  SkillManifest manifest;
  db::LocalVersionRecord local_version;
};

template <>
struct JsonWrite<db::LibrarySkillRecord> {
  static void write(JsonOut& out, const db::LibrarySkillRecord& value);
};
template <>
struct JsonWrite<db::AttributionRecord> {
  static void write(JsonOut& out, const db::AttributionRecord& value);
};
template <>
struct JsonWrite<db::DeploymentRecord> {
  static void write(JsonOut& out, const db::DeploymentRecord& value);
};
template <>
struct JsonWrite<db::LocalVersionRecord> {
  static void write(JsonOut& out, const db::LocalVersionRecord& value);
};
template <>
struct JsonWrite<LibrarySkillListItem> {
  static void write(JsonOut& out, const LibrarySkillListItem& value);
};
template <>
struct JsonWrite<PreparedSkillUpload> {
  static void write(JsonOut& out, const PreparedSkillUpload& value);
};

}  // namespace velmor::records
