// Custom icons of library skills taken from the cloud: the icon of a cloud listing applied to the
// library skill an account links to that cloud skill.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::library {

// Gives the library skill that `owner_user_id` links to `cloud_skill_id` the custom icon `icon`
// with `icon_blob_ref` (cleared when absent). Returns false, writing nothing, when no skill is
// linked. A listing that was in step with the cloud stays in step (its new listing is recorded as
// synced); one with unsynced local changes stays stale. The icon and the listing record are
// separate writes: when the second fails, the icon stays. Fails with the database error.
// Requires: DB lock held.
Result<bool> apply_cloud_icon(db::Connection& connection, std::string_view owner_user_id,
                              std::string_view cloud_skill_id, std::string_view icon,
                              const std::optional<std::string>& icon_blob_ref);

}  // namespace velmor::library
