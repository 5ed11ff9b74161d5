// The row and attribution writes of a claim.
#include "cloud/claim_writes.h"

#include <fmt/format.h>

#include "cloud/listing_apply.h"
#include "cloud/messages.h"
#include "db/attribution_rows.h"
#include "db/library_skill_rows.h"

namespace velmor::cloud {

// Neither function here opens or ends a transaction: each stops at its first failed write and
// hands back an error, leaving the undoing to the caller. For a new folder `stored` is not read at
// all.
Result<void> refresh_library_skill_content(db::Connection& connection,
                                           const records::LibrarySkillRecord& stored,
                                           const records::LibrarySkillRecord& folder_record,
                                           bool folder_is_new, std::string_view content_hash) {
  if (folder_is_new) {
    if (auto inserted = db::insert_library_skill(connection, folder_record); !inserted) {
      return fail(fmt::format(msg::kClaimInsertFailed, inserted.error().text));
    }
    return {};
  }
  // An equal hash means the row already describes this content, so no write is made.
  if (stored.content_hash == content_hash) return {};
  // The row is addressed by the stored id, so links that refer to the skill keep holding.
  auto updated = db::update_library_skill_content(
      connection, stored.id, folder_record.title, folder_record.description,
      folder_record.version, content_hash, folder_record.manifest_json);
  if (!updated) return fail(fmt::format(msg::kClaimRefreshFailed, updated.error().text));
  return {};
}

Result<void> upsert_attribution(db::Connection& connection, const ClaimLink& link,
                                const VersionPin& base, const VersionPin& latest,
                                const std::optional<records::CloudSkillListing>& listing) {
  // The row carries only the baseline; the newest version follows in a write of its own, which
  // needs this row to exist.
  const db::AttributionUpsert row{std::string(link.library_skill_id),
                                  std::string(link.owner_user_id),
                                  std::string(link.cloud_skill_id),
                                  std::string(link.workspace_id),
                                  link.workspace_type,
                                  base.version_id,
                                  base.content_hash};
  if (auto written = db::upsert_attribution_row(connection, row); !written) {
    return fail(fmt::format(msg::kClaimAttributionFailed, written.error().text));
  }
  if (auto observed = db::set_attribution_latest(connection, link.library_skill_id,
                                                 link.owner_user_id, latest.version_id,
                                                 latest.content_hash);
      !observed) {
    return fail(fmt::format(msg::kClaimLatestFailed, observed.error().text));
  }
  std::optional<records::CloudSkillListing> shown = listing;
  // The listing then describes the version the local content equals.
  if (shown && base.version_id != latest.version_id && base.version_no) {
    // With base v1 numbered "1.0.0" and latest v2, a listing that says "1.1.0" is applied as
    // "1.0.0". Without a base number the listing keeps the cloud's own version. The change is made
    // on a copy, so the caller's listing stays as it was.
    shown->version = base.version_no;
  }
  return apply_cloud_listing(connection, link.library_skill_id, link.owner_user_id, shown, false);
}

}  // namespace velmor::cloud
