// The rows of a cloud install: the library record with its content columns, the owner's
// attribution with the installed version as both baseline and newest version, the cloud listing
// and the author icon. Each path writes all of its rows in one transaction, so a failure leaves
// the database as it was and the caller can take the folder back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/attribution_rows.h"
#include "db/connection.h"
#include "records/cloud_inputs.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"

namespace velmor::cloud {

// The record of a new installed skill in `folder`: the chosen id, the folder name as slug, title,
// description, version and author icon from its SKILL.md (the folder name when it names none),
// the manifest's hash and compact JSON as received, no overrides or tags, both times now.
records::LibrarySkillRecord new_install_record(const std::filesystem::path& folder,
                                               const records::SkillManifest& manifest,
                                               std::string library_skill_id, std::string rel_path,
                                               std::string folder_name);

// In one transaction: the new record, its attribution and the listing (filling only). Fails with
// the failing step's text; nothing stays written then. Requires: DB lock held.
Result<void> record_new_install(db::Connection& connection,
                                const records::LibrarySkillRecord& record,
                                const db::AttributionUpsert& attribution,
                                const std::optional<records::CloudSkillListing>& listing);

// In one transaction, for a library skill that received the installed files in `folder`: the
// attribution; the content columns from the manifest and the folder's SKILL.md (title from its
// name, else the title as read, overrides included; description and version NULL when absent);
// the listing with `overwrite_listing`; and the author icon, unless the icon is custom by then.
// Slug, rel path and tags stay. Fails with "库记录不存在" or the failing step's text; nothing
// stays written then. Requires: DB lock held.
Result<void> record_reused_install(db::Connection& connection,
                                   const db::AttributionUpsert& attribution,
                                   const records::SkillManifest& manifest,
                                   const std::filesystem::path& folder,
                                   const std::optional<records::CloudSkillListing>& listing,
                                   bool overwrite_listing);

}  // namespace velmor::cloud
