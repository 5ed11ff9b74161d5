// A cloud listing's icon applied to the linked library skill.
#include "library/custom_icons.h"

#include "db/attribution_rows.h"
#include "db/library_skill_icon_rows.h"
#include "db/library_skill_rows.h"
#include "library/listing_hash.h"

namespace velmor::library {

// Finds the skill through the account's cloud link, decides whether its listing was in step,
// writes the icon, and records the new listing hash only if it was. The hash comparison has to
// come before the icon write, since afterwards there is no telling an earlier local change from
// the new icon.
Result<bool> apply_cloud_icon(db::Connection& connection, std::string_view owner_user_id,
                              std::string_view cloud_skill_id, std::string_view icon,
                              const std::optional<std::string>& icon_blob_ref) {
  auto skill = db::library_skill_by_cloud_identity(connection, owner_user_id, cloud_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return false;
  const std::string before = compute_listing_hash(**skill);
  auto link = db::attribution_of(connection, (*skill)->id, owner_user_id);
  if (!link) return fail(link.error());
  // A missing link or an unrecorded hash does not count as stale, so store_listing_hash is still
  // called then.
  const bool stale = *link && (*link)->listing_hash && *(*link)->listing_hash != before;

  auto written = db::set_library_skill_custom_icon(connection, (*skill)->id, icon, icon_blob_ref);
  if (!written) return fail(written.error());
  if (!stale) {
    if (auto stored = store_listing_hash(connection, (*skill)->id, owner_user_id); !stored) {
      return fail(stored.error());
    }
  }
  return true;
}

}  // namespace velmor::library
