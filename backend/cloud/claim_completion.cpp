// Claim completion and listing sync.
#include "cloud/claim_completion.h"

#include <string>

#include "cloud/messages.h"
#include "db/library_skill_rows.h"
#include "library/listing_hash.h"

namespace velmor::cloud {

// Settles every refusal by reading before it writes: the skill must exist, and an existing link of
// the owner must name the claimed cloud skill.
Result<void> complete_library_skill_claim(db::Connection& connection,
                                          const db::AttributionUpsert& claim) {
  auto skill = db::library_skill_by_id(connection, claim.library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  auto link = db::attribution_of(connection, claim.library_skill_id, claim.owner_user_id);
  if (!link) return fail(link.error());
  // A link to the same cloud skill passes, so repeating a claim with a newer version updates that
  // link.
  if (*link && (*link)->cloud_skill_id != claim.cloud_skill_id) {
    return fail(std::string(msg::kClaimedByOtherCloudSkill));
  }
  if (auto linked = db::upsert_attribution_row(connection, claim); !linked) return linked;
  // Comes after the upsert because storing the hash changes nothing while the owner has no link to
  // the skill.
  return library::store_listing_hash(connection, claim.library_skill_id, claim.owner_user_id);
}

Result<void> mark_library_skill_listing_synced(db::Connection& connection,
                                               std::string_view library_skill_id,
                                               std::string_view owner_user_id) {
  return library::store_listing_hash(connection, library_skill_id, owner_user_id);
}

}  // namespace velmor::cloud
