// The custom icon of a library skill: an icon the user picked or one taken from the skill's cloud
// listing. Its source "custom" keeps the folder's own icon from replacing it when the row is
// refreshed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

// Sets icon, icon_blob_ref (NULL when absent), icon_source "custom" and updated_at now on the row
// `id`; succeeds whether or not a row matched. Requires: DB lock held.
Result<void> set_library_skill_custom_icon(Connection& connection, std::string_view id,
                                           std::string_view icon,
                                           const std::optional<std::string>& icon_blob_ref);

// Clears icon, icon_blob_ref and icon_source and sets updated_at now on the row `id`; succeeds
// whether or not a row matched. Requires: DB lock held.
Result<void> clear_library_skill_icon(Connection& connection, std::string_view id);

}  // namespace velmor::db
