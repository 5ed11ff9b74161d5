// Custom icon rows.
#include "db/library_skill_icon_rows.h"

namespace velmor::db {

// Both updates are a single statement that checks only for an engine error and ignores the row
// count. The value 'custom' written here is what set_library_skill_author_icon tests for before it
// leaves a row alone.
Result<void> set_library_skill_custom_icon(Connection& connection, std::string_view id,
                                           std::string_view icon,
                                           const std::optional<std::string>& icon_blob_ref) {
  auto written = connection.execute(
      "UPDATE library_skills SET icon = ?2, icon_blob_ref = ?3, icon_source = 'custom', "
      "updated_at = datetime('now') WHERE id = ?1",
      id, icon, icon_blob_ref);
  if (!written) return fail(written.error());
  return {};
}

Result<void> clear_library_skill_icon(Connection& connection, std::string_view id) {
  // Setting icon_source back to NULL also lifts that guard: the next set_library_skill_author_icon
  // for this row takes effect again.
  auto written = connection.execute(
      "UPDATE library_skills SET icon = NULL, icon_blob_ref = NULL, icon_source = NULL, "
      "updated_at = datetime('now') WHERE id = ?1",
      id);
  if (!written) return fail(written.error());
  return {};
}

}  // namespace velmor::db
