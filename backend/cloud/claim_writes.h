// The two writes that end every claim of a space folder (the reconcile and the confirmation of
// claims): bringing the folder's library row up to the folder's content, inserting it when the
// folder is new to the library, and writing the owner's attribution with the matched cloud
// version as baseline, the cloud's newest version, and the cloud listing.
//
// Both run inside the caller's transaction on the borrowed connection (DB lock held) and touch
// no file; on a failure the caller rolls back, so nothing of the folder stays written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/cloud_inputs.h"
#include "records/enums.h"
#include "records/library_skill_record.h"

namespace velmor::cloud {

// One version of a cloud skill as a claim records it.
struct VersionPin {
  std::string version_id;
  std::string content_hash;
  std::optional<std::string> version_no;
};

// For a new folder inserts `folder_record` (row and tags), else rewrites the content columns of
// `stored` from `folder_record` when its content hash differs from `content_hash` (display
// overrides, icon and tags stay). Fails with "写入库记录失败: {}" or "刷新库内容失败: {}" (the
// database's text).
Result<void> refresh_library_skill_content(db::Connection& connection,
                                           const records::LibrarySkillRecord& stored,
                                           const records::LibrarySkillRecord& folder_record,
                                           bool folder_is_new, std::string_view content_hash);

// What upsert_attribution links: the owner's link of one library skill to a cloud skill.
struct ClaimLink {
  std::string_view library_skill_id;
  std::string_view owner_user_id;
  std::string_view workspace_id;
  records::CloudWorkspaceType workspace_type = records::CloudWorkspaceType::Personal;
  std::string_view cloud_skill_id;
};

// Writes the link with `base` as baseline (created_at and listing_hash of an existing link of the
// skill and owner stay), then `latest` as the newest cloud version, then applies the listing,
// filling only what the user left unset; when the base is not the latest version and carries a
// number, the listing is applied with that number as its version. Fails with
// "写入归属指针失败: {}" (also when the owner links the cloud skill to another skill),
// "写入云端版本观察失败: {}" or the listing applier's text.
Result<void> upsert_attribution(db::Connection& connection, const ClaimLink& link,
                                const VersionPin& base, const VersionPin& latest,
                                const std::optional<records::CloudSkillListing>& listing);

}  // namespace velmor::cloud
